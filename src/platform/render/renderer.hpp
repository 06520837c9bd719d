// The forward renderer: draws a scene's meshes from its first active camera, with the sun, the
// ambient light, exponential fog, the sky gradient and the sun's shadow map (or blob shadows
// under cars). One draw call per material slot; opaque slots first, then the sky, then blended
// slots back to front. Meshes go to the GPU lazily and come off it when the last owner is gone.
//
// Sections: options and stats; the renderer; GPU caches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.hpp"
#include "platform/render/frustum.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/shader_sources.hpp"

namespace gr {

class Scene;
class SceneObject;
struct Mesh;
struct Material;
struct SceneEnvironment;

// --- options and stats

enum class ShadowMode { Map, Blob, None };

struct RenderOptions {
  ShadowMode shadows = ShadowMode::Map;
  /// Texels per side of the sun's shadow map.
  int shadowMapSize = 1024;
  /// How far ahead of the camera shadows reach, world units.
  float shadowDistance = 80.0f;
  /// Meshes whose bounds span fewer screen pixels than this are not drawn (far pebbles and posts:
  /// invisible, yet each costs a draw call and its vertices).
  float minScreenPixels = 1.5f;
};

struct RenderStats {
  int drawCalls = 0;
  int shadowDrawCalls = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int64_t triangles = 0;
};

/// One renderer in a slot of the scene, resolved to what the draw needs (exposed for culling tests).
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  uint32_t slot = 0;
  uint32_t gpuMesh = 0;
  uint32_t texture = 0;
  Mat4 model{1.0f};
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  float viewDepth = 0.0f;
  bool castShadow = true;
};

// --- the renderer

class Renderer {
 public:
  explicit Renderer(RenderOptions options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds the shaders and fixed buffers; needs a current GL 3.3 core or ES 3.0 context.
  bool Init(ShaderDialect dialect, std::string* error);
  /// Frees every GL object it made (the context must still be current). Safe to call twice.
  void Shutdown();
  bool Initialised() const { return initialised_; }

  /// Draws the scene into the bound framebuffer, `width` x `height` pixels.
  void Render(Scene& scene, int width, int height);

  RenderOptions& Options() { return options_; }
  const RenderStats& Stats() const { return stats_; }
  /// The camera of the last frame: found, its matrices and position (world labels use these).
  bool HasCamera() const { return hasCamera_; }
  const Mat4& ViewProjection() const { return viewProj_; }
  const Vec3& CameraPosition() const { return cameraPos_; }
  /// Meshes and textures held on the GPU now.
  size_t GpuMeshCount() const { return meshes_.size(); }
  size_t GpuTextureCount() const { return textures_.size(); }

 private:
  struct GpuMesh;
  struct Car {
    Vec3 center;
    Vec3 right, forward;
    Vec2 halfSize;
  };

  void Collect(SceneObject& o, const Mat4& parentWorld);
  GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  void ReleaseMesh(GpuMesh& g);
  void SweepMeshes();
  uint32_t TextureFor(const std::string& name);
  void ComputeLight(const SceneEnvironment& env);
  void ShadowPass();
  void SkyPass(const SceneEnvironment& env);
  void MainPass(const SceneEnvironment& env, bool blended);
  void DrawLit(const GlProgram& program, const SceneEnvironment& env, const std::vector<DrawItem>& items,
               bool textured);
  void BlobPass();
  bool EnsureShadowMap();

  RenderOptions options_;
  ShaderDialect dialect_ = ShaderDialect::Desktop330;
  bool initialised_ = false;
  // Lit meshes with and without a texture; the plain one skips the fetch.
  GlProgram litTextured_, litPlain_, depth_, sky_, blob_;
  uint32_t skyVao_ = 0, skyVbo_ = 0, blobVao_ = 0, blobVbo_ = 0;
  uint32_t shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  uint32_t whiteTex_ = 0, noShadowTex_ = 0;

  // Reused every frame: the draw path does not allocate once the scene has been seen.
  std::vector<DrawItem> candidates_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> blended_;
  std::vector<Car> cars_;
  SceneObject* camera_ = nullptr;
  RenderStats stats_;
  bool hasCamera_ = false;
  Mat4 view_{1.0f}, proj_{1.0f}, viewProj_{1.0f}, lightViewProj_{1.0f};
  Vec3 cameraPos_{0.0f};
  float aspect_ = 1.0f, tanHalfFov_ = 0.577f;
  float shadowDepthPerUnit_ = 1.0f / 300.0f;
  Vec3 sunDir_{0.0f, -1.0f, 0.0f};
  bool shadowsThisFrame_ = false;
  int64_t frame_ = 0;

  // --- GPU caches
  std::unordered_map<uint32_t, std::unique_ptr<GpuMesh>> meshes_;
  uint32_t nextMeshId_ = 1;
  std::unordered_map<std::string, uint32_t> textures_;
  std::vector<std::string> unknownTextures_;
};

/// Keeps the items whose world bounds touch the frustum, in order; the rest are counted.
/// Exposed so culling is tested without a GL context.
int CullItems(const Frustum& frustum, const std::vector<DrawItem>& in, std::vector<DrawItem>& out);

}  // namespace gr
