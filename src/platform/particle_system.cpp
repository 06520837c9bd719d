/*
 * Ages and moves a bounded pool of particles: emitting appends until capacity, then overwrites
 * slots in rotation, and each advance drops those past their life.
 */
#include "platform/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/game_time.hpp"

namespace gr {

void ParticleSystem::Emit(const Particle& p) {
  if (capacity == 0) return;
  if (particles_.size() < capacity) {
    particles_.push_back(p);
    return;
  }
  // Full: the oldest slot in turn.
  next_ %= particles_.size();
  particles_[next_++] = p;
}

void ParticleSystem::Update() { Advance(Time().deltaTime); }

void ParticleSystem::Advance(float seconds) {
  if (!(seconds > 0.0f)) return;
  // Exponential decay gives the same drag over one long step as over several short ones.
  const float keep = std::exp(-drag * seconds);
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity = p.velocity * keep + Vec3(0.0f, lift * seconds, 0.0f);
    p.position += p.velocity * seconds;
    p.size = std::max(0.0f, p.size + p.growth * seconds);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  // Capacity may have been lowered since the particles were emitted.
  if (particles_.size() > capacity) particles_.resize(capacity);
}

}  // namespace gr
