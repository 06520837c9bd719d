#include "platform/render/renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/procedural_textures.hpp"
#include "platform/render/view_math.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {

struct Renderer::GpuMesh {
  uint32_t id = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t revision = 0;
  const Mesh* source = nullptr;
  std::weak_ptr<const Mesh> owner;
  struct Slot {
    uint32_t first = 0, count = 0;
  };
  std::vector<Slot> slots;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

namespace {

constexpr int kTextureSize = 256;
// The sky's screen quad (rewritten each frame to the part above the horizon), and the unit quad
// of a blob shadow.
constexpr float kSkyQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
constexpr float kBlobQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};

const Material& DefaultMaterial() {
  static const Material m{"Default", Color(0.8f, 0.8f, 0.8f, 1.0f), {}, 0.2f, false};
  return m;
}

Mat4 LocalMatrix(const SceneObject& o) {
  return glm::translate(Mat4(1.0f), o.LocalPosition()) * glm::mat4_cast(o.LocalRotation()) *
         glm::scale(Mat4(1.0f), o.LocalScale());
}

glm::mat3 NormalMatrix(const Mat4& model) {
  glm::mat3 m(model);
  float det = glm::determinant(m);
  if (std::fabs(det) < 1e-12f) return m;
  return glm::transpose(glm::inverse(m));
}

GLuint MakeVertexArray2D(const float* data, size_t bytes, GLuint& vbo) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return vao;
}

// A wide, flat, level mesh (a floor, a road, a plinth top) shadows nothing but what lies under
// it, yet would fill the whole shadow map: software GL pays for every texel.
bool IsFlatGround(const DrawItem& it) {
  Vec3 e = it.boundsMax - it.boundsMin;
  return e.y < 0.3f && std::max(e.x, e.z) > 8.0f;
}

}  // namespace

int CullItems(const Frustum& frustum, const std::vector<DrawItem>& in, std::vector<DrawItem>& out) {
  int culled = 0;
  for (const auto& it : in) {
    if (frustum.IntersectsBox(it.boundsMin, it.boundsMax))
      out.push_back(it);
    else
      ++culled;
  }
  return culled;
}

Renderer::Renderer(RenderOptions options) : options_(options) {}

Renderer::~Renderer() {
  // GL objects must be released while their context is current: the owner calls Shutdown.
  // What is left here is forgotten rather than deleted in a context that may be gone.
  for (auto& [id, g] : meshes_)
    if (auto m = g->owner.lock()) m->gpuId = 0;
}

bool Renderer::Init(ShaderDialect dialect, std::string* error) {
  Shutdown();
  dialect_ = dialect;
  if (!litTextured_.Build(dialect, LitShader(), error, "#define GR_TEXTURED 1\n") ||
      !litPlain_.Build(dialect, LitShader(), error) || !depth_.Build(dialect, DepthShader(), error) ||
      !sky_.Build(dialect, SkyShader(), error) || !blob_.Build(dialect, BlobShader(), error)) {
    Shutdown();
    return false;
  }
  skyVao_ = MakeVertexArray2D(kSkyQuad, sizeof(kSkyQuad), skyVbo_);
  blobVao_ = MakeVertexArray2D(kBlobQuad, sizeof(kBlobQuad), blobVbo_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A one-texel map at the far depth: samples from it never shadow.
  const uint32_t far = 0xFFFFFFFFu;
  glGenTextures(1, &noShadowTex_);
  glBindTexture(GL_TEXTURE_2D, noShadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  for (GlProgram* p : {&litTextured_, &litPlain_}) {
    glUseProgram(p->Id());
    glUniform1i(p->Uniform("uTexture"), 0);
    glUniform1i(p->Uniform("uShadowMap"), 1);
  }
  glUseProgram(0);
  initialised_ = true;
  return true;
}

void Renderer::Shutdown() {
  for (auto& [id, g] : meshes_) {
    ReleaseMesh(*g);
    if (auto m = g->owner.lock()) m->gpuId = 0;
  }
  meshes_.clear();
  for (auto& [name, tex] : textures_) glDeleteTextures(1, &tex);
  textures_.clear();
  if (!initialised_ && !skyVao_ && !whiteTex_ && !litPlain_.Id()) return;
  litTextured_.Release();
  litPlain_.Release();
  depth_.Release();
  sky_.Release();
  blob_.Release();
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (blobVao_) glDeleteVertexArrays(1, &blobVao_);
  if (blobVbo_) glDeleteBuffers(1, &blobVbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  if (noShadowTex_) glDeleteTextures(1, &noShadowTex_);
  skyVao_ = skyVbo_ = blobVao_ = blobVbo_ = shadowFbo_ = shadowTex_ = whiteTex_ = noShadowTex_ = 0;
  shadowSize_ = 0;
  initialised_ = false;
}

// --- GPU caches

void Renderer::ReleaseMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g.vao = g.vbo = g.ibo = 0;
}

Renderer::GpuMesh* Renderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh* g = nullptr;
  if (mesh->gpuId) {
    auto it = meshes_.find(mesh->gpuId);
    if (it != meshes_.end()) {
      g = it->second.get();
      if (g->source == mesh.get() && g->revision == mesh->revision && !g->owner.expired()) return g;
      // A copied Mesh carries its original's id: give the copy one of its own.
      if (g->source != mesh.get() && !g->owner.expired()) g = nullptr;
    }
  }
  if (!g) {
    auto fresh = std::make_unique<GpuMesh>();
    fresh->id = nextMeshId_++;
    g = fresh.get();
    meshes_.emplace(g->id, std::move(fresh));
  } else {
    ReleaseMesh(*g);
  }
  g->source = mesh.get();
  g->owner = mesh;
  g->revision = mesh->revision;
  mesh->gpuId = g->id;

  const auto& verts = mesh->vertices;
  std::vector<uint32_t> indices;
  g->slots.clear();
  bool badIndex = false;
  for (const auto& sub : mesh->submeshes) {
    GpuMesh::Slot s{static_cast<uint32_t>(indices.size()), 0};
    size_t n = sub.size() - sub.size() % 3;
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i) ok = sub[i] < verts.size();
    if (ok) {
      indices.insert(indices.end(), sub.begin(), sub.begin() + static_cast<long>(n));
      s.count = static_cast<uint32_t>(n);
    } else {
      badIndex = true;
    }
    g->slots.push_back(s);
  }
  if (badIndex) Log::Warn("a mesh has indices past its vertices; those slots are not drawn");
  if (!verts.empty()) {
    g->boundsMin = g->boundsMax = verts[0].position;
    for (const auto& v : verts) {
      g->boundsMin = glm::min(g->boundsMin, v.position);
      g->boundsMax = glm::max(g->boundsMax, v.position);
    }
  } else {
    g->boundsMin = g->boundsMax = Vec3(0.0f);
  }

  glGenVertexArrays(1, &g->vao);
  glGenBuffers(1, &g->vbo);
  glGenBuffers(1, &g->ibo);
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
  return g;
}

void Renderer::SweepMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second->owner.expired()) {
      ReleaseMesh(*it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

uint32_t Renderer::TextureFor(const std::string& name) {
  if (name.empty()) return 0;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  std::vector<uint8_t> texels;
  if (!GenerateTexture(name, kTextureSize, texels)) {
    if (std::find(unknownTextures_.begin(), unknownTextures_.end(), name) == unknownTextures_.end()) {
      unknownTextures_.push_back(name);
      Log::Warn("unknown texture \"" + name + "\"; drawn in its main colour only");
    }
    textures_.emplace(name, 0);
    return 0;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Nearest mip level, bilinear within it: trilinear costs a second fetch per pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.emplace(name, tex);
  return tex;
}

bool Renderer::EnsureShadowMap() {
  int size = std::clamp(options_.shadowMapSize, 256, 8192);
  if (shadowFbo_ && shadowSize_ == size) return true;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits are enough over the light's short depth range and halve the memory traffic.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ok) {
    Log::Warn("shadow map framebuffer is incomplete; shadows are off");
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    options_.shadows = ShadowMode::Blob;
  }
  shadowSize_ = ok ? size : 0;
  return ok;
}

// --- the frame

void Renderer::Collect(SceneObject& o, const Mat4& parentWorld) {
  if (!o.ActiveSelf() || !o.Alive()) return;
  Mat4 world = parentWorld * LocalMatrix(o);
  for (const auto& comp : o.AllComponents()) {
    Component* c = comp.get();
    if (!c->Alive() || !c->Enabled()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
      const MeshPtr& mesh = r->GetMesh();
      if (!mesh || mesh->vertices.empty() || mesh->submeshes.empty()) continue;
      GpuMesh* g = Upload(mesh);
      Vec3 bmin, bmax;
      TransformBounds(world, g->boundsMin, g->boundsMax, bmin, bmax);
      const auto& mats = r->Materials();
      size_t slots = std::min(g->slots.size(), mats.size());
      for (size_t s = 0; s < slots; ++s) {
        if (g->slots[s].count == 0) continue;
        const Material* m = mats[s] ? mats[s].get() : &DefaultMaterial();
        DrawItem item;
        item.mesh = mesh.get();
        item.material = m;
        item.slot = static_cast<uint32_t>(s);
        item.gpuMesh = g->id;
        item.texture = TextureFor(m->texture);
        item.model = world;
        item.boundsMin = bmin;
        item.boundsMax = bmax;
        item.castShadow = r->castShadow;
        candidates_.push_back(item);
      }
    } else if (auto* cam = dynamic_cast<Camera*>(c)) {
      if (!camera_) camera_ = &o;
      (void)cam;
    } else if (auto* car = dynamic_cast<VehicleDrive*>(c)) {
      Car b;
      Vec3 pos = Vec3(world[3]);
      float ground = pos.y - car->tuning.halfExtents.y;
      float lowest = 1e9f;
      for (int i = 0; i < 4; ++i)
        if (car->WheelOnGround(i))
          lowest = std::min(lowest, car->WheelPosition(i).y - car->tuning.wheelRadius);
      if (lowest < 1e8f) ground = lowest;
      b.center = Vec3(pos.x, ground + 0.03f, pos.z);
      Vec3 f = Vec3(world * Vec4(kForward, 0.0f));
      f.y = 0.0f;
      b.forward = glm::length(f) > 1e-4f ? glm::normalize(f) : kForward;
      b.right = Vec3(b.forward.z, 0.0f, -b.forward.x);
      b.halfSize = Vec2(car->tuning.halfExtents.x, car->tuning.halfExtents.z) * 1.25f;
      cars_.push_back(b);
    }
  }
  for (SceneObject* ch : o.Children()) Collect(*ch, world);
}

void Renderer::Render(Scene& scene, int width, int height) {
  stats_ = {};
  candidates_.clear();
  opaque_.clear();
  blended_.clear();
  cars_.clear();
  camera_ = nullptr;
  hasCamera_ = false;
  ++frame_;
  if (!initialised_ || width <= 0 || height <= 0) return;
  if (frame_ % 120 == 0) SweepMeshes();

  const SceneEnvironment& env = scene.Environment();
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

  for (SceneObject* root : scene.Roots()) Collect(*root, Mat4(1.0f));

  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glClearColor(env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera* cam = camera_ ? camera_->GetComponent<Camera>() : nullptr;
  if (!cam) return;
  hasCamera_ = true;
  cameraPos_ = camera_->Position();
  view_ = ViewMatrix(cameraPos_, camera_->Rotation());
  aspect_ = static_cast<float>(width) / static_cast<float>(height);
  proj_ = ProjectionMatrix(cam->fieldOfView, aspect_, cam->nearPlane, cam->farPlane);
  // The projection's own (sanitised) field of view.
  tanHalfFov_ = 1.0f / proj_[1][1];
  viewProj_ = proj_ * view_;

  // Culling: opaque and blended slots in view; shadow casters are culled by the light instead.
  Frustum frustum = Frustum::FromMatrix(viewProj_);
  // Screen size of a bounding sphere: its radius over the distance, in pixels of the view height.
  const float pixelsPerUnit = static_cast<float>(height) * 0.5f / tanHalfFov_;
  for (const auto& it : candidates_) {
    Vec3 c = (it.boundsMin + it.boundsMax) * 0.5f;
    float radius = 0.5f * glm::length(it.boundsMax - it.boundsMin);
    float dist = glm::length(c - cameraPos_);
    bool tiny = dist > radius && 2.0f * radius * pixelsPerUnit < options_.minScreenPixels * dist;
    if (tiny || !frustum.IntersectsBox(it.boundsMin, it.boundsMax)) {
      ++stats_.meshesCulled;
      continue;
    }
    DrawItem d = it;
    d.viewDepth = -(view_ * Vec4(c, 1.0f)).z;
    if (it.material->mainColor.w < 0.999f)
      blended_.push_back(d);
    else
      opaque_.push_back(d);
  }
  // Near to far: on software GL the depth test then rejects hidden pixels before they are shaded,
  // which outweighs the state changes the order costs.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.viewDepth != b.viewDepth) return a.viewDepth < b.viewDepth;
    return a.gpuMesh < b.gpuMesh;
  });
  std::sort(blended_.begin(), blended_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });

  ComputeLight(env);
  shadowsThisFrame_ = options_.shadows == ShadowMode::Map && EnsureShadowMap();
  if (shadowsThisFrame_) {
    ShadowPass();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
  }

  MainPass(env, false);
  SkyPass(env);
  if (options_.shadows == ShadowMode::Blob) BlobPass();
  MainPass(env, true);

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  GLenum err = glGetError();
  if (err != GL_NO_ERROR && frame_ < 1000)
    Log::Warn("GL error " + std::to_string(err) + " in the scene pass");
}

void Renderer::ComputeLight(const SceneEnvironment& env) {
  Vec3 l = env.sunDirection;
  sunDir_ = glm::length(l) > 1e-6f ? glm::normalize(l) : Vec3(0.0f, -1.0f, 0.0f);
  float d = std::max(10.0f, options_.shadowDistance);
  float radius = d * 0.6f;
  Vec3 forward = camera_->Forward();
  Vec3 center = cameraPos_ + forward * (d * 0.4f);
  Vec3 up = std::fabs(sunDir_.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : kWorldUp;
  // Depth range of the light's view: casters up to `back` units sunwards of the focus count.
  const float back = 150.0f;
  shadowDepthPerUnit_ = 1.0f / (back * 2.0f - 1.0f);
  Mat4 lightView = glm::lookAt(center - sunDir_ * back, center, up);
  // Snap the centre to whole texels so shadows do not shimmer while the camera moves.
  int size = std::max(shadowSize_, 256);
  float texel = 2.0f * radius / static_cast<float>(size);
  Vec4 origin = lightView * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  Vec2 snapped(std::round(origin.x / texel) * texel, std::round(origin.y / texel) * texel);
  lightView = glm::translate(Mat4(1.0f), Vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) * lightView;
  Mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 1.0f, back * 2.0f);
  lightViewProj_ = lightProj * lightView;
}

void Renderer::ShadowPass() {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth_.Id());
  glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  const int modelLoc = depth_.Uniform("uModel");
  Frustum light = Frustum::FromMatrix(lightViewProj_);
  uint32_t boundMesh = 0;
  const GpuMesh* g = nullptr;
  for (const auto& it : candidates_) {
    if (!it.castShadow || it.material->mainColor.w < 0.999f || it.material->emissive) continue;
    if (IsFlatGround(it)) continue;
    if (!light.IntersectsBox(it.boundsMin, it.boundsMax)) continue;
    if (it.gpuMesh != boundMesh) {
      g = meshes_.at(it.gpuMesh).get();
      glBindVertexArray(g->vao);
      boundMesh = it.gpuMesh;
    }
    const auto& s = g->slots[it.slot];
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(it.model));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(s.first) * sizeof(uint32_t)));
    ++stats_.shadowDrawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::MainPass(const SceneEnvironment& env, bool blended) {
  const auto& items = blended ? blended_ : opaque_;
  if (items.empty()) return;
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowsThisFrame_ ? shadowTex_ : noShadowTex_);
  glActiveTexture(GL_TEXTURE0);
  if (blended) {
    // Back to front matters more than the fetch saved: one program for all.
    DrawLit(litTextured_, env, items, true);
  } else {
    DrawLit(litPlain_, env, items, false);
    DrawLit(litTextured_, env, items, true);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the items of one kind (textured or not; blended passes take all) with `program`.
void Renderer::DrawLit(const GlProgram& program, const SceneEnvironment& env,
                       const std::vector<DrawItem>& items, bool textured) {
  const bool all = &program == &litTextured_ && &items == &blended_;
  bool any = false;
  for (const auto& it : items) any = any || all || (it.texture != 0) == textured;
  if (!any) return;
  glUseProgram(program.Id());
  glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniformMatrix4fv(program.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  glUniform3fv(program.Uniform("uSunDir"), 1, glm::value_ptr(sunDir_));
  glUniform3f(program.Uniform("uSunColor"), env.sunColor.x, env.sunColor.y, env.sunColor.z);
  glUniform3f(program.Uniform("uAmbient"), env.ambient.x, env.ambient.y, env.ambient.z);
  glUniform3fv(program.Uniform("uCameraPos"), 1, glm::value_ptr(cameraPos_));
  glUniform3f(program.Uniform("uFogColor"), env.fogColor.x, env.fogColor.y, env.fogColor.z);
  glUniform1f(program.Uniform("uFogDensity"), std::max(0.0f, env.fogDensity));
  glUniform1f(program.Uniform("uUseShadow"), shadowsThisFrame_ ? 1.0f : 0.0f);
  glUniform1f(program.Uniform("uShadowDepthPerUnit"), shadowDepthPerUnit_);

  const int modelLoc = program.Uniform("uModel"), normalLoc = program.Uniform("uNormalMatrix");
  const int colorLoc = program.Uniform("uColor"), glossLoc = program.Uniform("uGloss");
  const int emissiveLoc = program.Uniform("uEmissive");
  uint32_t boundMesh = 0, boundTex = ~0u;
  const Material* boundMat = nullptr;
  const GpuMesh* g = nullptr;
  for (const auto& it : items) {
    if (!all && (it.texture != 0) != textured) continue;
    if (it.gpuMesh != boundMesh) {
      g = meshes_.at(it.gpuMesh).get();
      glBindVertexArray(g->vao);
      boundMesh = it.gpuMesh;
    }
    if (it.texture != boundTex) {
      glBindTexture(GL_TEXTURE_2D, it.texture ? it.texture : whiteTex_);
      boundTex = it.texture;
    }
    if (it.material != boundMat) {
      const Material& m = *it.material;
      glUniform4f(colorLoc, m.mainColor.x, m.mainColor.y, m.mainColor.z, m.mainColor.w);
      glUniform1f(glossLoc, std::clamp(m.gloss, 0.0f, 1.0f));
      glUniform1f(emissiveLoc, m.emissive ? 1.0f : 0.0f);
      boundMat = it.material;
    }
    glm::mat3 nm = NormalMatrix(it.model);
    glUniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(normalLoc, 1, GL_FALSE, glm::value_ptr(nm));
    const auto& s = g->slots[it.slot];
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(s.first) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    ++stats_.meshesDrawn;
    stats_.triangles += s.count / 3;
  }
}

void Renderer::SkyPass(const SceneEnvironment& env) {
  glDepthMask(GL_FALSE);
  glUseProgram(sky_.Id());
  const Quat rot = glm::normalize(camera_->Rotation());
  const Vec3 right = rot * kRight * tanHalfFov_ * aspect_, up = rot * kWorldUp * tanHalfFov_,
             forward = rot * kForward;
  glUniform3fv(sky_.Uniform("uRayRight"), 1, glm::value_ptr(right));
  glUniform3fv(sky_.Uniform("uRayUp"), 1, glm::value_ptr(up));
  glUniform3fv(sky_.Uniform("uRayForward"), 1, glm::value_ptr(forward));
  glUniform3f(sky_.Uniform("uSkyTop"), env.skyTop.x, env.skyTop.y, env.skyTop.z);
  glUniform3f(sky_.Uniform("uSkyHorizon"), env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z);
  glUniform3f(sky_.Uniform("uGround"), env.groundColor.x, env.groundColor.y, env.groundColor.z);
  glUniform3fv(sky_.Uniform("uSunDir"), 1, glm::value_ptr(sunDir_));
  glUniform3f(sky_.Uniform("uSunColor"), env.sunColor.x, env.sunColor.y, env.sunColor.z);
  // Only the part of the screen above the horizon: below it the ground and the clear colour
  // (the horizon's) show, and software GL pays for every pixel a full-screen pass touches.
  float lo = -1.0f, hi = 1.0f;
  const float upY = up.y;
  if (std::fabs(upY) > 1e-4f) {
    // Screen height of the horizon (the view ray's y is 0) at the left and right edges.
    float yl = -(forward.y - right.y) / upY, yr = -(forward.y + right.y) / upY;
    if (upY > 0.0f)
      lo = std::clamp(std::min(yl, yr) - 0.02f, -1.0f, 1.0f);
    else
      hi = std::clamp(std::max(yl, yr) + 0.02f, -1.0f, 1.0f);
  }
  if (hi - lo > 1e-4f) {
    const float quad[12] = {-1.0f, lo, 1.0f, lo, 1.0f, hi, -1.0f, lo, 1.0f, hi, -1.0f, hi};
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
}

void Renderer::BlobPass() {
  if (cars_.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  glUseProgram(blob_.Id());
  glUniformMatrix4fv(blob_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform1f(blob_.Uniform("uStrength"), 0.55f);
  const int centerLoc = blob_.Uniform("uCenter"), xLoc = blob_.Uniform("uAxisX"),
            zLoc = blob_.Uniform("uAxisZ");
  glBindVertexArray(blobVao_);
  for (const auto& c : cars_) {
    glUniform3fv(centerLoc, 1, glm::value_ptr(c.center));
    Vec3 ax = c.right * c.halfSize.x, az = c.forward * c.halfSize.y;
    glUniform3fv(xLoc, 1, glm::value_ptr(ax));
    glUniform3fv(zLoc, 1, glm::value_ptr(az));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace gr
