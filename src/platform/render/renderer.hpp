// The forward renderer: draws a scene's meshes from its first active camera, with the sun, the
// ambient light, exponential fog, the sky gradient and the sun's shadow map (or blob shadows
// under cars). Opaque draws first, near to far, then the sky, then blended draws back to front.
//
// What it draws it finds on the scene's lists (Scene::Listed): mesh renderers, cameras, blob
// shadows and draw groups, never by walking the tree. Mesh renderers below a DrawGroup are
// merged: a moving group (a car) into one mesh whose parts keep their own transforms (bones)
// and materials (palette entries), drawn in one call, or a coarser one far away; static groups
// (scenery) into world-space meshes by area, a call or two per area in view. Every other mesh
// renderer is drawn on its own, one call per material slot. The merged meshes are remade when a
// member's mesh, material list or shadow flag changes, or when one joins or leaves; a material's
// colour is read every frame. The shadow pass draws the same merged meshes.
//
// Sections: options and stats; draw items; the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.hpp"
#include "platform/render/frustum.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/mesh_merge.hpp"
#include "platform/render/program_cache.hpp"
#include "platform/render/shader_sources.hpp"

namespace gr {

class Scene;
class SceneObject;
class MeshRenderer;
class DrawGroup;
struct Mesh;
struct Material;
struct SceneEnvironment;

// --- options and stats

enum class ShadowMode { Map, Blob, None };

/// How much the picture costs: the full quality on a real GPU, the light one where every pixel
/// counts (software GL, weak devices): a cheaper sRGB encoding and half the particles.
enum class RenderQuality { Full, Light };

struct RenderOptions {
  ShadowMode shadows = ShadowMode::Map;
  RenderQuality quality = RenderQuality::Full;
  /// Linear light is multiplied by this before the filmic curve.
  float exposure = 1.0f;
  /// Texels per side of the sun's shadow map.
  int shadowMapSize = 1024;
  /// How far ahead of the camera shadows reach, world units.
  float shadowDistance = 80.0f;
  /// Meshes whose bounds span fewer screen pixels than this are not drawn (far pebbles and posts:
  /// invisible, yet each costs a draw call and its vertices).
  float minScreenPixels = 1.5f;
  /// Merge what draw groups mark (off: every mesh renderer is drawn on its own, for comparison).
  bool merge = true;
  /// Skip the opaque triangles that face away from the camera (off: both faces, for comparison).
  /// Meshes are closed or seen from their front; glass and other blended faces keep both sides.
  bool cullBackFaces = true;
  /// Hand the opaque pass to the driver before the rest of the frame is drawn. A software
  /// rasterizer then fills it on its own threads while this one goes on with the rest; a tiling
  /// GPU would pay for the split render pass instead, so only software GL asks for it.
  bool flushAfterOpaque = false;
  /// Side of the square areas static scenery is merged into, world units: larger areas mean
  /// fewer calls, smaller ones that more of what is out of view is culled.
  float staticCellSize = 350.0f;
  /// Where linked shader programs are kept between runs (empty: nowhere).
  std::string programCacheFolder{};
};

/// What the last frame drew.
struct RenderStats {
  /// Calls of the scene passes (main and sky and blobs) and of the shadow pass.
  int drawCalls = 0;
  int shadowDrawCalls = 0;
  /// Draws issued and left out by culling (a mesh slot, a merged range).
  int meshesDrawn = 0;
  int meshesCulled = 0;
  /// Moving groups drawn with their coarse mesh, and with their members' simpler meshes.
  int coarseGroups = 0;
  int simplerGroups = 0;
  int64_t triangles = 0;
  int64_t shadowTriangles = 0;
};

// --- draw items

/// One draw: a range of a vertex array with its bones and palette in the frame's arrays
/// (exposed for culling tests).
struct DrawItem {
  uint32_t vao = 0;
  uint32_t first = 0, count = 0;
  uint32_t bones = 0, boneCount = 1;
  uint32_t palette = 0, paletteCount = 1;
  bool textured = false;
  bool blended = false;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  float viewDepth = 0.0f;
};

/// The bound framebuffer's pixels, RGBA, bottom row first (screenshots and tests).
void ReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba);

/// Keeps the items whose world bounds touch the frustum, in order; the rest are counted.
/// Exposed so culling is tested without a GL context.
int CullItems(const Frustum& frustum, const std::vector<DrawItem>& in, std::vector<DrawItem>& out);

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
  /// The programs of the last Init: how many came from the cache and went into it.
  const ProgramCache& Programs() const { return programCache_; }
  const RenderStats& Stats() const { return stats_; }
  /// The camera of the last frame: found, its matrices and position (world labels use these).
  bool HasCamera() const { return hasCamera_; }
  const Mat4& ViewProjection() const { return viewProj_; }
  const Vec3& CameraPosition() const { return cameraPos_; }
  /// Meshes drawn on their own held on the GPU now, merged meshes, texture layers filled.
  size_t GpuMeshCount() const { return meshes_.size(); }
  size_t MergedMeshCount() const;
  size_t GpuTextureCount() const;

 private:
  struct GpuMesh;
  struct GpuMerged;
  struct Member;
  struct GroupBatch;
  struct Group;
  struct StaticBatch;
  struct Blob {
    Vec3 center, axisX, axisZ;
    float strength;
  };
  struct LitProgram {
    GlProgram program;
    int viewProj = -1, lightViewProj = -1, sunDir = -1, sunColor = -1, cameraPos = -1;
    int skyLight = -1, groundLight = -1, reflectTop = -1, reflectHorizon = -1, reflectGround = -1;
    int exposure = -1, fogColor = -1, fogGlow = -1, fogDensity = -1, useShadow = -1, shadowDepthPerUnit = -1;
    int bones = -1, colors = -1, surfaces = -1;
  };

  // Scene lists to draw state.
  void SyncScene(Scene& scene);
  void DropSceneState();
  void CollectSingles();
  void CollectGroups();
  void CollectStatic();
  void CollectBlobs(Scene& scene);
  static bool SameMembers(const std::vector<Member>& a, const std::vector<Member>& b);
  bool MemberChanged(const Member& m) const;
  void RebuildGroup(Group& g);
  void RebuildStatic();
  uint32_t PushPalette(const std::vector<std::shared_ptr<const Material>>& palette);
  /// `oneOpaqueDraw`: the plain and the textured opaque triangles as one textured draw, where the
  /// plain ones are at most an eighth of the textured.
  void AddMergedItems(const GpuMerged& gpu, uint32_t bones, uint32_t boneCount, uint32_t palette,
                      uint32_t paletteCount, const Vec3& bmin, const Vec3& bmax, bool oneOpaqueDraw);

  GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  void ReleaseMesh(GpuMesh& g);
  void SweepMeshes();
  std::unique_ptr<GpuMerged> UploadMerged(const MergedMesh& mesh);
  int TextureLayer(const std::string& name);
  bool BuildPrograms(std::string* error);
  void ComputeLight(const SceneEnvironment& env);
  void ShadowPass();
  void SkyPass(const SceneEnvironment& env);
  void MainPass(const SceneEnvironment& env, bool blended);
  void DrawLit(const SceneEnvironment& env, std::span<const DrawItem> items, bool textured, bool all);
  void BlobPass();
  /// Tyre marks and particles, every one in view in one draw.
  void EffectsPass(Scene& scene, const SceneEnvironment& env);
  bool EnsureShadowMap();

  RenderOptions options_;
  ShaderDialect dialect_ = ShaderDialect::Desktop330;
  ProgramCache programCache_;
  bool initialised_ = false;
  // Lit meshes with and without a texture (the plain one skips the fetch), each with a bone per
  // vertex and with one bone per draw.
  LitProgram litTextured_, litPlain_, litTexturedOneBone_, litPlainOneBone_;
  GlProgram depth_, sky_, blob_, effect_;
  int depthBones_ = -1, depthLightViewProj_ = -1;
  uint32_t skyVao_ = 0, skyVbo_ = 0, blobVao_ = 0, blobVbo_ = 0, effectVao_ = 0, effectVbo_ = 0;
  std::vector<float> effectVertices_;
  uint32_t shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  uint32_t noShadowTex_ = 0;
  // Every texture the generator knows, one layer each (layer 0 is white), filled when first used.
  uint32_t textureArray_ = 0;
  int textureSize_ = 256;
  std::unordered_map<std::string, int> textureLayers_;
  std::vector<std::string> unknownTextures_;
  int filledLayers_ = 0;

  // The scene the state below belongs to.
  uint64_t sceneSerial_ = 0;
  uint64_t listRevision_ = 0;
  bool syncedMerge_ = true;
  Scene* scene_ = nullptr;
  std::vector<Member> singles_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<Member> staticMembers_;
  std::vector<std::unique_ptr<StaticBatch>> staticBatches_;
  bool staticDirty_ = false;

  // Reused every frame: the draw path does not allocate once the scene has been seen.
  std::vector<DrawItem> candidates_;
  std::vector<DrawItem> casters_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> blended_;
  std::vector<glm::mat3x4> bones_;
  std::vector<Vec4> colors_;
  std::vector<Vec4> surfaces_;
  std::vector<Blob> blobs_;
  std::vector<float> blobVertices_;
  SceneObject* camera_ = nullptr;
  RenderStats stats_;
  bool hasCamera_ = false;
  Mat4 view_{1.0f}, proj_{1.0f}, viewProj_{1.0f}, lightViewProj_{1.0f};
  Vec3 cameraPos_{0.0f};
  float aspect_ = 1.0f, tanHalfFov_ = 0.577f, pixelsPerUnit_ = 1.0f;
  float shadowDepthPerUnit_ = 1.0f / 300.0f;
  Vec3 sunDir_{0.0f, -1.0f, 0.0f};
  // The frame's light in linear terms, worked out from the scene's environment (screen colours).
  struct Light {
    Vec3 sun{1.0f}, skyLight{0.3f}, groundLight{0.15f}, reflectTop{0.5f}, reflectHorizon{0.7f},
        reflectGround{0.1f}, fogGlow{0.0f}, sunDisc{0.8f};
  };
  Light light_;
  RenderQuality builtQuality_ = RenderQuality::Full;
  bool builtShadowMap_ = true;
  bool shadowsThisFrame_ = false;
  int64_t frame_ = 0;

  // Meshes drawn on their own, by the id they carry.
  std::unordered_map<uint32_t, std::unique_ptr<GpuMesh>> meshes_;
  uint32_t nextMeshId_ = 1;
};

}  // namespace gr
