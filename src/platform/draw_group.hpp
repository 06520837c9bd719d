// DrawGroup: lets the renderer draw the mesh renderers at and below its object as a few merged
// draws. Every object, renderer and material slot stays as it is for the game code (painting a
// slot, hiding a part, moving a wheel all work as before); only the drawing is merged.
#pragma once

#include "platform/component.hpp"

namespace gr {

class DrawGroup : public Component {
 public:
  /// Nothing below moves once it is made (scenery): the renderer merges it with the scene's other
  /// static groups in world space, by area, so that whole areas are culled at once. Otherwise
  /// (a car) the group is one merged mesh in which each object keeps its own transform.
  bool isStatic = false;
  /// Far from the camera a moving group is drawn with a coarser mesh made from its own, once
  /// it covers fewer screen pixels than this (its bounding sphere's diameter); 0 never does.
  float coarseBelowPixels = 90.0f;
  /// Nearer, yet below this size, its members draw the simpler versions their meshes carry (a
  /// wheel with fewer sides: the same picture at that size); 0 never does.
  float simplerBelowPixels = 260.0f;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(DrawGroup); }
};

}  // namespace gr
