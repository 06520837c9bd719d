// Sections: GPU records; helpers; set-up and tear-down; GPU caches; scene state; the frame; passes.
#include "platform/render/renderer.hpp"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: OpenGL ES 3.0, which the shaders are written for as well
#else
#include <epoxy/gl.h>
#endif

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/blob_shadow.hpp"
#include "platform/draw_group.hpp"
#include "platform/ground_marks.hpp"
#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/particle_system.hpp"
#include "platform/render/procedural_textures.hpp"
#include "platform/render/view_math.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {

// --- GPU records

struct Renderer::GpuMesh {
  // The record's key in meshes_, also written into the mesh's gpuId so that Upload finds it again;
  // a gpuId of 0 stands for no record.
  uint32_t id = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t revision = 0;
  // Compared for identity and not dereferenced: it tells a mesh from a copy that carries the same
  // gpuId. The weak owner below tells whether that mesh still exists, without keeping it alive.
  const Mesh* source = nullptr;
  std::weak_ptr<const Mesh> owner;
  struct Slot {
    // A range in the mesh's one index buffer, counted in indices, not bytes. A slot that cannot be
    // drawn stays in the list with count 0, so slot numbers keep matching material numbers.
    uint32_t first = 0, count = 0;
  };
  std::vector<Slot> slots;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

/// A merged mesh on the GPU: its buffers and its buckets' ranges (the vertex data is not kept).
struct Renderer::GpuMerged {
  GLuint vao = 0, vbo = 0, ibo = 0;
  // UploadMerged fills in bucketStart alone, which is enough to work out the ranges; the vertex
  // and index lists stay empty.
  MergedMesh ranges;
  // There is no destructor that does this, since GL objects can be deleted only with their context
  // current. Whoever drops a GpuMerged calls Release first, or its buffers leak. The handles go
  // back to zero, so a second call does nothing.
  void Release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
  }
};

/// A mesh renderer as the renderer last merged it.
struct Renderer::Member {
  MeshRenderer* renderer = nullptr;
  // Compared together with the pointer in SameMembers: a new component may be given the address of
  // a destroyed one, and the serial tells them apart.
  uint64_t serial = 0;
  uint32_t revision = 0;
  const Mesh* mesh = nullptr;
  uint32_t meshRevision = 0;
  bool castShadow = true;
  // Used for static scenery: whether the member was enabled and active when the scenery was
  // merged. Hidden pieces are left out of those buffers, so a change here means merging again.
  // Moving groups hide a part through its bone instead.
  bool drawn = false;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct Renderer::GroupBatch {
  /// As made, with the members' simpler meshes (none when no member has one), and coarsened.
  std::unique_ptr<GpuMerged> full, simpler, coarse;
  void Release() {
    for (GpuMerged* m : {full.get(), simpler.get(), coarse.get()})
      if (m) m->Release();
  }
  // Entry i here goes with entry i of classes, the class the material had at merging. The shared
  // pointers keep the materials alive as long as the batch refers to them.
  std::vector<std::shared_ptr<const Material>> palette;
  std::vector<MaterialClass> classes;
  /// Members by bone.
  std::vector<uint32_t> members;
};

struct Renderer::Group {
  DrawGroup* group = nullptr;
  uint64_t serial = 0;
  std::vector<Member> members;
  std::vector<GroupBatch> batches;
  // Starts true, so a new group is merged the first time CollectGroups finds it active.
  bool dirty = true;
};

struct Renderer::StaticBatch {
  std::unique_ptr<GpuMerged> gpu;
  std::vector<std::shared_ptr<const Material>> palette;
  std::vector<MaterialClass> classes;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// --- helpers

namespace {

// Texels a side of a surface texture: the light quality's half size is a quarter of the memory
// and of the time to make it, and looks the same from a few metres away.
constexpr int kTextureSize = 256;
constexpr int kLightTextureSize = 128;

bool HasTextureStorage() {
#ifdef __EMSCRIPTEN__
  return true;  // WebGL 2 has it
#else
  return !epoxy_is_desktop_gl() || epoxy_gl_version() >= 42 ||
         epoxy_has_gl_extension("GL_ARB_texture_storage");
#endif
}
// Lamps shine brighter than white, so the filmic curve leaves them bright.
constexpr float kLampGlow = 1.8f;

// A screen (sRGB) colour in linear terms; alpha stays.
Color LinearColor(const Color& c) {
  // The sRGB curve: linear near black, a power above. A screen value of 0.5 becomes (0.555 /
  // 1.055)^2.4, about 0.214. The clamp comes first, since a negative base would give pow no real
  // result.
  auto channel = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return {channel(c.x), channel(c.y), channel(c.z), c.w};
}
// Grid cells along a moving group's longest side in its coarse mesh.
constexpr int kCoarseCells = 7;
// The sky's screen quad (rewritten each frame to the part above the horizon).
constexpr float kSkyQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
// Blob corners in drawing order, two triangles.
constexpr float kBlobCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};

const Material& DefaultMaterial() {
  static const Material m{"Default", Color(0.8f, 0.8f, 0.8f, 1.0f), {}, 0.2f, false};
  return m;
}

const std::shared_ptr<const Material>& SharedDefaultMaterial() {
  // The deleter does nothing because the material is a static object. The wrapper lets it stand in
  // palettes, which hold shared pointers.
  static const std::shared_ptr<const Material> m(&DefaultMaterial(), [](const Material*) {});
  return m;
}

// A bone as the shaders take it: the affine transform's three rows.
glm::mat3x4 BoneRows(const Mat4& model) { return glm::mat3x4(glm::transpose(model)); }

// A wide, flat, level mesh (a floor, a road, a plinth top) shadows nothing but what lies under
// it, yet would fill the whole shadow map: software GL pays for every texel.
bool IsFlatGround(const Vec3& bmin, const Vec3& bmax) {
  // A 20 x 0.1 x 20 floor counts as flat ground; a 6 x 0.1 x 6 slab is too small and a 20 x 0.3 x
  // 20 one too thick. The box is in world space, so a tilted floor grows taller and casts again.
  Vec3 e = bmax - bmin;
  return e.y < 0.3f && std::max(e.x, e.z) > 8.0f;
}

void LocalBounds(const Mesh* mesh, Vec3& bmin, Vec3& bmax) {
  // A null or empty mesh gives a box of no size at the origin, not an inverted one.
  bmin = bmax = Vec3(0.0f);
  if (!mesh || mesh->vertices.empty()) return;
  bmin = bmax = mesh->vertices[0].position;
  for (const auto& v : mesh->vertices) {
    bmin = glm::min(bmin, v.position);
    bmax = glm::max(bmax, v.position);
  }
}

// The renderer's part of a mesh renderer: for a moving group's member the mesh in its own space.
MergeSource SourceOf(const MeshRenderer& r, const Mat4& transform) {
  MergeSource s;
  s.mesh = r.GetMesh().get();
  s.transform = transform;
  s.castShadow = r.castShadow;
  // materials and textured grow together, one entry per slot. A null slot takes the default
  // material rather than being skipped, which would shift the numbers of the slots after it.
  for (const MaterialPtr& m : r.Materials()) {
    s.materials.push_back(m ? std::shared_ptr<const Material>(m) : SharedDefaultMaterial());
    s.textured.push_back(IsKnownTexture(s.materials.back()->texture));
  }
  return s;
}

bool ClassesChanged(const std::vector<std::shared_ptr<const Material>>& palette,
                    const std::vector<MaterialClass>& classes) {
  // A material can be edited in place after merging. If its class changes, its triangles lie in
  // the wrong bucket of the merged mesh and a rebuild is due. An edit that leaves the class alone
  // needs none, because PushPalette reads colour and gloss afresh each frame.
  for (size_t i = 0; i < palette.size(); ++i)
    if (ClassOf(*palette[i], IsKnownTexture(palette[i]->texture)) != classes[i]) return true;
  return false;
}

// Box filter to the next mip level (RGBA8, square, power of two).
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& in, int size) {
  const int half = size / 2;
  std::vector<uint8_t> out(static_cast<size_t>(half) * half * 4);
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        // Channel c of one texel. Each output texel averages a 2 x 2 block, and the 2 added to the
        // sum rounds to nearest: 10 + 10 + 11 + 11 = 42 gives (42 + 2) / 4 = 11, where plain
        // division would give 10.
        auto at = [&](int xx, int yy) { return in[(static_cast<size_t>(yy) * size + xx) * 4 + c]; };
        const int sum =
            at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        out[(static_cast<size_t>(y) * half + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return out;
}

GLuint MakeVertexArray(const float* data, size_t bytes, GLuint& vbo, int components, GLenum usage) {
  // One tightly packed attribute at location 0, with a stride of components x 4 bytes. The caller
  // owns both the returned vertex array and the buffer handed back through vbo.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, components * static_cast<int>(sizeof(float)),
                        nullptr);
  glBindVertexArray(0);
  return vao;
}

}  // namespace

void ReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba) {
  // Negative sizes count as 0, which gives an empty result and no GL call. The pixels come from
  // the framebuffer bound for reading, with the bottom row first as GL delivers them.
  rgba.resize(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4);
  if (rgba.empty()) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

int CullItems(const Frustum& frustum, const std::vector<DrawItem>& in, std::vector<DrawItem>& out) {
  // Kept items are appended to out, which is not cleared here; the count returned covers the items
  // of this call.
  int culled = 0;
  for (const auto& it : in) {
    if (frustum.IntersectsBox(it.boundsMin, it.boundsMax))
      out.push_back(it);
    else
      ++culled;
  }
  return culled;
}

// --- set-up and tear-down

Renderer::Renderer(RenderOptions options) : options_(options) {}

// Only the gpuId of meshes still alive is reset, so that another renderer does not look up an id
// that was never its own.
Renderer::~Renderer() {
  // GL objects must be released while their context is current: the owner calls Shutdown.
  // What is left here is forgotten rather than deleted in a context that may be gone.
  for (auto& [id, g] : meshes_)
    if (auto m = g->owner.lock()) m->gpuId = 0;
}

bool Renderer::BuildPrograms(std::string* error) {
  // Noted before anything is built, so a failed build is not tried again on every frame: Render
  // compares these two with the options and sees no difference until the options change again.
  builtQuality_ = options_.quality;
  builtShadowMap_ = options_.shadows == ShadowMode::Map;
  const std::string quality = options_.quality == RenderQuality::Full ? "#define GR_FULL 1\n" : "";
  // Without a shadow map the lit pixels skip its fetch, the dearest part of them on software GL.
  std::string lit = quality + (builtShadowMap_ ? "#define GR_SHADOW_MAP 1\n" : "");
  // The light quality with nothing per pixel to fetch finishes its colours per vertex.
  if (options_.quality == RenderQuality::Light && !builtShadowMap_) lit += "#define GR_VERTEX_FINISH 1\n";
  // A fresh cache object on every build: it asks the driver again whether binaries are usable, and
  // its Loaded and Stored counts start from zero.
  programCache_ = ProgramCache(options_.programCacheFolder);
  ProgramCache* cache = &programCache_;
  // Each also for draws of one bone (scenery, lone meshes), which skip looking their bone up.
  const std::string textured = "#define GR_TEXTURED 1\n", oneBone = "#define GR_ONE_BONE 1\n";
  if (!litTextured_.program.Build(dialect_, LitShader(), error, textured + lit, cache) ||
      !litPlain_.program.Build(dialect_, LitShader(), error, lit, cache) ||
      !litTexturedOneBone_.program.Build(dialect_, LitShader(), error, textured + oneBone + lit, cache) ||
      !litPlainOneBone_.program.Build(dialect_, LitShader(), error, oneBone + lit, cache) ||
      !depth_.Build(dialect_, DepthShader(), error, {}, cache) ||
      !sky_.Build(dialect_, SkyShader(), error, quality, cache) ||
      !blob_.Build(dialect_, BlobShader(), error, {}, cache) ||
      !effect_.Build(dialect_, EffectShader(), error, {}, cache))
    return false;
  // Uniform locations belong to one linked program, so all of them are looked up again after each
  // build, for each of the four lit variants.
  for (LitProgram* lit : {&litTextured_, &litPlain_, &litTexturedOneBone_, &litPlainOneBone_}) {
    const GlProgram& p = lit->program;
    lit->viewProj = p.Uniform("uViewProj");
    lit->lightViewProj = p.Uniform("uLightViewProj");
    lit->sunDir = p.Uniform("uSunDir");
    lit->sunColor = p.Uniform("uSunColor");
    lit->skyLight = p.Uniform("uSkyLight");
    lit->groundLight = p.Uniform("uGroundLight");
    lit->reflectTop = p.Uniform("uReflectTop");
    lit->reflectHorizon = p.Uniform("uReflectHorizon");
    lit->reflectGround = p.Uniform("uReflectGround");
    lit->exposure = p.Uniform("uExposure");
    lit->cameraPos = p.Uniform("uCameraPos");
    lit->fogColor = p.Uniform("uFogColor");
    lit->fogGlow = p.Uniform("uFogGlow");
    lit->fogDensity = p.Uniform("uFogDensity");
    lit->useShadow = p.Uniform("uUseShadow");
    lit->shadowDepthPerUnit = p.Uniform("uShadowDepthPerUnit");
    lit->bones = p.Uniform("uBones");
    lit->colors = p.Uniform("uColors");
    lit->surfaces = p.Uniform("uSurfaces");
    // glUniform1i writes to the program in use, hence the call here. Unit 0 holds the texture
    // array and unit 1 the shadow map, as Render and MainPass bind them; the samplers then need no
    // further setting per frame.
    glUseProgram(p.Id());
    glUniform1i(p.Uniform("uTextures"), 0);
    glUniform1i(p.Uniform("uShadowMap"), 1);
  }
  depthBones_ = depth_.Uniform("uBones");
  depthLightViewProj_ = depth_.Uniform("uLightViewProj");
  glUseProgram(0);
  return true;
}

bool Renderer::Init(ShaderDialect dialect, std::string* error) {
  // Makes Init repeatable: whatever an earlier call created is released before its handles are
  // overwritten. A failed build below goes the same way, so no half-made set of programs stays
  // behind.
  Shutdown();
  dialect_ = dialect;
  if (!BuildPrograms(error)) {
    Shutdown();
    return false;
  }
  skyVao_ = MakeVertexArray(kSkyQuad, sizeof(kSkyQuad), skyVbo_, 2, GL_DYNAMIC_DRAW);
  // Blobs: position and corner (with strength), rewritten every frame.
  glGenVertexArrays(1, &blobVao_);
  glGenBuffers(1, &blobVbo_);
  glBindVertexArray(blobVao_);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  glEnableVertexAttribArray(0);
  // Six floats a vertex, 24 bytes: position at byte 0, then corner x, corner y and strength from
  // byte 12. BlobPass writes its vertices in exactly this order.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  // Marks and particles: position, corner, colour.
  glGenVertexArrays(1, &effectVao_);
  glGenBuffers(1, &effectVbo_);
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  // Nine floats a vertex, 36 bytes: position at byte 0, corner at 12, colour with alpha at 20. The
  // vertex lambda in EffectsPass and its division by 9 depend on this layout.
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                        reinterpret_cast<const void*>(5 * sizeof(float)));
  glBindVertexArray(0);

  // The texture layers: storage for every known texture, filled on first use; layer 0 is white.
  const auto names = KnownTextureNames();
  const int layers = static_cast<int>(names.size()) + 1;
  textureSize_ = options_.quality == RenderQuality::Light ? kLightTextureSize : kTextureSize;
  glGenTextures(1, &textureArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray_);
  int levels = 0;
  // Counts the mip levels down to one texel: 256 gives 9, 128 gives 8.
  for (int size = textureSize_; size >= 1; size /= 2) ++levels;
  if (HasTextureStorage()) {
    // Immutable storage: the whole chain allocated once, where level by level a driver may
    // reallocate as it goes.
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, textureSize_, textureSize_, layers);
  } else {
    for (int level = 0, size = textureSize_; size >= 1; size /= 2, ++level)
      glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
  // Nearest mip level, bilinear within it: trilinear costs a second fetch per pixel.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  {
    // One full-size white block serves all levels, since GL reads just size x size texels of it
    // for each.
    std::vector<uint8_t> white(static_cast<size_t>(textureSize_) * textureSize_ * 4, 255);
    for (int level = 0, size = textureSize_; size >= 1; size /= 2, ++level)
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, 0, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      white.data());
  }
  // A negative entry means that the layer is reserved but not generated yet: the first name gets
  // -1 and will live in layer 1. TextureLayer turns the sign round once the texels are in place.
  for (size_t i = 0; i < names.size(); ++i)
    textureLayers_.emplace(std::string(names[i]), -(static_cast<int>(i) + 1));
  // The white layer is counted here, which is why GpuTextureCount takes one off again.
  filledLayers_ = 1;

  // A one-texel map at the far depth: samples from it never shadow.
  const uint32_t far = 0xFFFFFFFFu;
  glGenTextures(1, &noShadowTex_);
  glBindTexture(GL_TEXTURE_2D, noShadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  // A mesh drawn on its own has no index attribute: palette entry 0, bone 0.
  glVertexAttrib2f(3, 0.0f, 0.0f);
  initialised_ = true;
  return true;
}

// Forgets all that was derived from one scene. Each batch releases its buffers before its list is
// cleared, since clearing alone would lose the handles without deleting them. The members hold raw
// pointers into the scene, so they must go whenever the scene does.
void Renderer::DropSceneState() {
  for (auto& g : groups_)
    for (auto& b : g->batches) b.Release();
  groups_.clear();
  for (auto& b : staticBatches_) b->gpu->Release();
  staticBatches_.clear();
  staticMembers_.clear();
  singles_.clear();
  staticDirty_ = false;
  scene_ = nullptr;
  sceneSerial_ = 0;
  listRevision_ = 0;
}

// Needs the GL context current. It also cleans up after an Init that stopped half way and may be
// called repeatedly, because each handle is tested before it is deleted and zeroed afterwards.
void Renderer::Shutdown() {
  DropSceneState();
  for (auto& [id, g] : meshes_) {
    ReleaseMesh(*g);
    if (auto m = g->owner.lock()) m->gpuId = 0;
  }
  meshes_.clear();
  if (textureArray_) glDeleteTextures(1, &textureArray_);
  textureArray_ = 0;
  textureLayers_.clear();
  filledLayers_ = 0;
  // Nothing beyond the scene, the meshes and the texture array was made, as on the first Init, so
  // there is nothing more to delete.
  if (!initialised_ && !skyVao_ && !litPlain_.program.Id()) return;
  for (LitProgram* lit : {&litTextured_, &litPlain_, &litTexturedOneBone_, &litPlainOneBone_})
    lit->program.Release();
  depth_.Release();
  sky_.Release();
  blob_.Release();
  effect_.Release();
  if (effectVao_) glDeleteVertexArrays(1, &effectVao_);
  if (effectVbo_) glDeleteBuffers(1, &effectVbo_);
  effectVao_ = effectVbo_ = 0;
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (blobVao_) glDeleteVertexArrays(1, &blobVao_);
  if (blobVbo_) glDeleteBuffers(1, &blobVbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (noShadowTex_) glDeleteTextures(1, &noShadowTex_);
  skyVao_ = skyVbo_ = blobVao_ = blobVbo_ = shadowFbo_ = shadowTex_ = noShadowTex_ = 0;
  shadowSize_ = 0;
  initialised_ = false;
}

size_t Renderer::MergedMeshCount() const {
  // One per batch: the simpler and coarse versions of a group's batch are not counted separately.
  size_t n = staticBatches_.size();
  for (const auto& g : groups_) n += g->batches.size();
  return n;
}

size_t Renderer::GpuTextureCount() const {
  return filledLayers_ > 0 ? static_cast<size_t>(filledLayers_ - 1) : 0;
}

// --- GPU caches

void Renderer::ReleaseMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g.vao = g.vbo = g.ibo = 0;
}

Renderer::GpuMesh* Renderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  // Ends in one of three ways: the existing record as it is, the existing record refilled, or a
  // new one. A null mesh is not allowed. The pointer returned belongs to meshes_ and holds until
  // SweepMeshes or Shutdown removes the record.
  GpuMesh* g = nullptr;
  if (mesh->gpuId) {
    auto it = meshes_.find(mesh->gpuId);
    if (it != meshes_.end()) {
      g = it->second.get();
      // Unchanged since the last upload. The owner is checked too, because a new mesh may sit at
      // the address of one that has gone.
      if (g->source == mesh.get() && g->revision == mesh->revision && !g->owner.expired()) return g;
      // A copied Mesh carries its original's id: give the copy one of its own.
      if (g->source != mesh.get() && !g->owner.expired()) g = nullptr;
    }
  }
  // Say mesh A has id 5 and B is a copy carrying 5. While A lives, B comes here with g null and
  // gets a new id. Once A is gone, B takes over record 5, whose old buffers are deleted before
  // they are made anew.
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
    // Leftover indices that make no whole triangle are dropped: 8 indices give 6.
    size_t n = sub.size() - sub.size() % 3;
    bool ok = true;
    // One index past the vertices empties the whole slot, as drawing it would read outside the
    // vertex buffer. The slot is still pushed with count 0, so the ones after it keep their
    // material.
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
  LocalBounds(mesh.get(), g->boundsMin, g->boundsMax);

  glGenVertexArrays(1, &g->vao);
  glGenBuffers(1, &g->vbo);
  glGenBuffers(1, &g->ibo);
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
               GL_STATIC_DRAW);
  // The index buffer's binding is stored in the bound vertex array, so it has to be made while
  // g->vao is bound. The vertex buffer is taken up differently, by each glVertexAttribPointer call
  // below.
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

std::unique_ptr<Renderer::GpuMerged> Renderer::UploadMerged(const MergedMesh& mesh) {
  auto g = std::make_unique<GpuMerged>();
  // The ranges are all that drawing needs later; the vertices and indices live on in the GL
  // buffers alone. The caller must call Release before dropping the result.
  g->ranges.bucketStart = mesh.bucketStart;
  glGenVertexArrays(1, &g->vao);
  glGenBuffers(1, &g->vbo);
  glGenBuffers(1, &g->ibo);
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MergedVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  const auto attrib = [](GLuint loc, int n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                          reinterpret_cast<const void*>(offset));
  };
  attrib(0, 3, offsetof(MergedVertex, position));
  attrib(1, 3, offsetof(MergedVertex, normal));
  attrib(2, 2, offsetof(MergedVertex, uv));
  attrib(3, 2, offsetof(MergedVertex, index));
  glBindVertexArray(0);
  return g;
}

void Renderer::SweepMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // The cache holds meshes weakly, so a destroyed mesh shows up here as an expired owner. Render
    // sweeps on every 120th frame, and the buffers can outlive their mesh by that long.
    if (it->second->owner.expired()) {
      ReleaseMesh(*it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// The texture's layer (0, white, for none); unknown names are drawn in their colour alone.
int Renderer::TextureLayer(const std::string& name) {
  // A stored number above 0 is a finished layer, 0 means white, and a negative one a layer still
  // to be generated. The first use of a texture therefore does its generating and uploading in the
  // middle of a frame.
  if (name.empty()) return 0;
  auto it = textureLayers_.find(name);
  if (it == textureLayers_.end()) {
    if (std::find(unknownTextures_.begin(), unknownTextures_.end(), name) == unknownTextures_.end()) {
      unknownTextures_.push_back(name);
      Log::Warn("unknown texture \"" + name + "\"; drawn in its main colour only");
    }
    // Remembered as white, so the next lookup ends at the map. unknownTextures_ is not cleared by
    // Shutdown, which keeps the warning to one per name even after another Init.
    textureLayers_.emplace(name, 0);
    return 0;
  }
  if (it->second >= 0) return it->second;
  // Not made yet (a negative mark): generate it into its layer, with its smaller levels.
  const int layer = -it->second;
  std::vector<uint8_t> texels;
  if (!GenerateTexture(name, textureSize_, texels)) {
    it->second = 0;
    return 0;
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray_);
  for (int level = 0, size = textureSize_; size >= 1; size /= 2, ++level) {
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    // Each level is made from the one just uploaded: 256, 128, 64 and so on. At size 1 there is
    // nothing left to halve.
    if (size > 1) texels = HalfSize(texels, size);
  }
  it->second = layer;
  ++filledLayers_;
  return layer;
}

bool Renderer::EnsureShadowMap() {
  int size = std::clamp(options_.shadowMapSize, 256, 8192);
  // The clamped size is compared, so an option outside 256 to 8192 does not make a new map on
  // every frame.
  if (shadowFbo_ && shadowSize_ == size) return true;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits are enough over the light's short depth range and halve the memory traffic.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // With a comparison mode set, linear filtering blends the results of neighbouring depth
  // comparisons, not the depths themselves, which softens the shadow's edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so drawing and reading colour are both switched off for this
  // framebuffer.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Falling back to blobs changes the options, so the next Render finds builtShadowMap_ out of
  // step and rebuilds the lit programs without the shadow fetch. Blobs appear from that frame on,
  // as this frame's collecting is already over.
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

// --- scene state

bool Renderer::MemberChanged(const Member& m) const {
  // Follows the raw pointer, so the member must still exist. SyncScene sees to that by running
  // first in the frame and listing the members again when components come or go.
  const MeshRenderer& r = *m.renderer;
  const Mesh* mesh = r.GetMesh().get();
  return r.Revision() != m.revision || r.castShadow != m.castShadow || mesh != m.mesh ||
         (mesh && mesh->revision != m.meshRevision);
}

// Which mesh renderers are drawn on their own, in which moving group, or as static scenery; done
// again only when a listed component came or went.
void Renderer::SyncScene(Scene& scene) {
  // Another scene, even one at the same address, has another serial. Everything kept for the old
  // one points into it and is dropped before any of it is looked at.
  if (scene.Serial() != sceneSerial_) {
    DropSceneState();
    sceneSerial_ = scene.Serial();
  }
  scene_ = &scene;
  // The usual way out: with the same components and the same merge option, the existing lists
  // stand. Edits to meshes, materials or visibility are found later, by the Collect methods.
  if (scene.ListRevision() == listRevision_ && options_.merge == syncedMerge_) return;
  listRevision_ = scene.ListRevision();
  syncedMerge_ = options_.merge;

  std::unordered_map<const SceneObject*, DrawGroup*> groupAt;
  if (options_.merge)
    for (DrawGroup* g : scene.Listed<DrawGroup>())
      if (g->Alive()) groupAt.emplace(&g->Owner(), g);
  std::unordered_map<const DrawGroup*, std::vector<Member>> grouped;
  std::vector<Member> statics;
  singles_.clear();
  for (MeshRenderer* r : scene.Listed<MeshRenderer>()) {
    if (!r->Alive()) continue;
    DrawGroup* group = nullptr;
    // Walks from the renderer's own object up through its parents and stops at the first with a
    // draw group, so the nearest group wins when groups are nested. With merging off, groupAt is
    // empty and every renderer is drawn on its own.
    if (!groupAt.empty())
      for (const SceneObject* o = &r->Owner(); o && !group; o = o->Parent())
        if (auto it = groupAt.find(o); it != groupAt.end()) group = it->second;
    Member m;
    m.renderer = r;
    m.serial = r->Serial();
    if (!group)
      singles_.push_back(m);
    else if (group->isStatic)
      statics.push_back(m);
    else
      grouped[group].push_back(m);
  }

  // When the set is the same the old list stays, with the revisions noted at the last merge;
  // replacing it would lose them. The rebuild itself waits for CollectStatic.
  if (!SameMembers(statics, staticMembers_)) {
    staticMembers_ = std::move(statics);
    staticDirty_ = true;
  }

  std::vector<std::unique_ptr<Group>> next;
  for (DrawGroup* g : scene.Listed<DrawGroup>()) {
    if (!g->Alive() || g->isStatic) continue;
    auto members = grouped.find(g);
    if (members == grouped.end()) continue;
    std::unique_ptr<Group> group;
    // A group that was already known keeps its GPU batches. Moving it out leaves a null in
    // groups_, and the last loop of this method then releases the groups that nobody claimed.
    for (auto& old : groups_)
      if (old && old->serial == g->Serial()) group = std::move(old);
    if (!group || !SameMembers(group->members, members->second)) {
      if (group)
        for (auto& b : group->batches) b.Release();
      group = std::make_unique<Group>();
      group->group = g;
      group->serial = g->Serial();
      group->members = std::move(members->second);
    }
    next.push_back(std::move(group));
  }
  for (auto& old : groups_)
    if (old)
      for (auto& b : old->batches) b.Release();
  groups_ = std::move(next);
}

bool Renderer::SameMembers(const std::vector<Member>& a, const std::vector<Member>& b) {
  // Order counts as well: batches refer to group members by their position in the list, so the
  // same renderers in another order are a different set.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].renderer != b[i].renderer || a[i].serial != b[i].serial) return false;
  return true;
}

void Renderer::RebuildGroup(Group& g) {
  for (auto& b : g.batches) b.Release();
  g.batches.clear();
  std::vector<MergeSource> sources;
  for (Member& m : g.members) {
    const MeshRenderer& r = *m.renderer;
    m.revision = r.Revision();
    m.castShadow = r.castShadow;
    m.mesh = r.GetMesh().get();
    m.meshRevision = m.mesh ? m.mesh->revision : 0;
    LocalBounds(m.mesh, m.boundsMin, m.boundsMax);
    // The identity leaves each mesh in its own space. The member's world matrix is applied at draw
    // time as a bone, so parts can move without the group being merged again. RebuildStatic passes
    // the world matrix here instead.
    sources.push_back(SourceOf(r, Mat4(1.0f)));
  }
  // The same sources with their simpler meshes: the same materials, so the same batches.
  std::vector<MergedBatch> simpler;
  // The second merge is done only if the group has a size threshold and at least one member has a
  // simpler mesh. Members without one keep their full mesh in it, so the simpler version still
  // shows the whole group.
  if (g.group->simplerBelowPixels > 0.0f &&
      std::any_of(sources.begin(), sources.end(),
                  [](const MergeSource& s) { return s.mesh && s.mesh->simpler; })) {
    std::vector<MergeSource> simplerSources = sources;
    for (MergeSource& s : simplerSources)
      if (s.mesh && s.mesh->simpler) s.mesh = s.mesh->simpler.get();
    simpler = MergeGroup(simplerSources);
  }
  const Mat4 toRoot = glm::inverse(g.group->Owner().WorldMatrix());
  std::vector<MergedBatch> batches = MergeGroup(sources);
  // The two lists are used side by side by index, so if their lengths differ the simpler versions
  // are given up altogether.
  if (simpler.size() != batches.size()) simpler.clear();
  for (size_t bi = 0; bi < batches.size(); ++bi) {
    MergedBatch& mb = batches[bi];
    GroupBatch b;
    b.full = UploadMerged(mb.mesh);
    // A simpler version is drawn with the full one's palette and bones, so it must have the same
    // members in the same order. It must also save triangles, or it would only take up memory.
    if (!simpler.empty() && simpler[bi].sources == mb.sources &&
        simpler[bi].mesh.TriangleCount() < mb.mesh.TriangleCount())
      b.simpler = UploadMerged(simpler[bi].mesh);
    if (g.group->coarseBelowPixels > 0.0f) {
      std::vector<Mat4> rest;
      // The pose of each member relative to the group's object at this moment, in the batch's bone
      // order, so that Coarsen gets the parts as they sit together. Later movement of the parts
      // does not renew the coarse mesh by itself.
      for (uint32_t mi : mb.sources) rest.push_back(toRoot * g.members[mi].renderer->Owner().WorldMatrix());
      const MergedMesh coarse = Coarsen(mb.mesh, rest, kCoarseCells);
      if (coarse.TriangleCount() > 0 && coarse.TriangleCount() < mb.mesh.TriangleCount())
        b.coarse = UploadMerged(coarse);
    }
    b.palette = std::move(mb.palette);
    b.classes = std::move(mb.classes);
    b.members = std::move(mb.sources);
    g.batches.push_back(std::move(b));
  }
  g.dirty = false;
}

void Renderer::RebuildStatic() {
  for (auto& b : staticBatches_) b->gpu->Release();
  staticBatches_.clear();
  std::vector<MergeSource> sources;
  for (Member& m : staticMembers_) {
    const MeshRenderer& r = *m.renderer;
    m.revision = r.Revision();
    m.castShadow = r.castShadow;
    m.mesh = r.GetMesh().get();
    m.meshRevision = m.mesh ? m.mesh->revision : 0;
    // Remembered for CollectStatic. A hidden piece is left out of the merge, so showing or hiding
    // one means merging all the scenery again, which is dear if done often.
    m.drawn = r.Enabled() && r.Owner().ActiveInHierarchy();
    if (m.drawn && m.mesh) sources.push_back(SourceOf(r, r.Owner().WorldMatrix()));
  }
  for (MergedBatch& mb : MergeStatic(sources, options_.staticCellSize)) {
    auto b = std::make_unique<StaticBatch>();
    b->gpu = UploadMerged(mb.mesh);
    b->palette = std::move(mb.palette);
    b->classes = std::move(mb.classes);
    b->boundsMin = mb.boundsMin;
    b->boundsMax = mb.boundsMax;
    staticBatches_.push_back(std::move(b));
  }
  staticDirty_ = false;
}

uint32_t Renderer::PushPalette(const std::vector<std::shared_ptr<const Material>>& palette) {
  // colors_ and surfaces_ grow in step, and the number returned is where this palette starts in
  // both. The entries keep the palette's order, which the palette index in the merged vertices
  // refers to. A surface holds gloss, glow and texture layer, in that order.
  const uint32_t at = static_cast<uint32_t>(colors_.size());
  for (const auto& m : palette) {
    colors_.push_back(LinearColor(m->mainColor));
    surfaces_.emplace_back(std::clamp(m->gloss, 0.0f, 1.0f), m->emissive ? kLampGlow : 0.0f,
                           static_cast<float>(TextureLayer(m->texture)), 0.0f);
  }
  return at;
}

void Renderer::AddMergedItems(const GpuMerged& gpu, uint32_t bones, uint32_t boneCount, uint32_t palette,
                              uint32_t paletteCount, const Vec3& bmin, const Vec3& bmax, bool oneOpaqueDraw) {
  DrawItem base;
  base.vao = gpu.vao;
  base.bones = bones;
  base.boneCount = boneCount;
  base.palette = palette;
  base.paletteCount = paletteCount;
  base.boundsMin = bmin;
  base.boundsMax = bmax;
  // Takes one index range of the shared buffers into a list. Empty ranges are left out, so a batch
  // without blended triangles, for example, costs no draw.
  auto add = [&](std::vector<DrawItem>& list, const IndexRange& range, bool textured, bool blended) {
    if (range.Empty()) return;
    DrawItem it = base;
    it.first = range.first;
    it.count = range.count;
    it.textured = textured;
    it.blended = blended;
    list.push_back(it);
  };
  // The buckets lie plain first, then textured: one draw with the textured program takes both, the
  // plain materials with white. Only where they are few: through the textured program each of
  // their triangles costs more than the draw it saves (more values passed to its pixels).
  const IndexRange plain = gpu.ranges.Opaque(false), textured = gpu.ranges.Opaque(true);
  // The limit is one plain index to eight textured ones: 300 beside 2400 go in one draw, 303
  // beside 2400 in two.
  if (oneOpaqueDraw && !textured.Empty() && plain.count * 8 <= textured.count) {
    add(candidates_, gpu.ranges.Buckets(Bucket::PlainShadowless, Bucket::TexturedShadowless), true, false);
  } else {
    add(candidates_, gpu.ranges.Opaque(false), false, false);
    add(candidates_, gpu.ranges.Opaque(true), true, false);
  }
  add(candidates_, gpu.ranges.Blended(), true, true);
  // Casters go to their own list and are culled later by the light's view, not the camera's: an
  // object behind the camera can still throw a shadow into the picture. The shadow pass does not
  // look at the textured flag.
  add(casters_, gpu.ranges.Casters(), false, false);
}

// --- the frame

void Renderer::CollectSingles() {
  for (const Member& m : singles_) {
    MeshRenderer& r = *m.renderer;
    if (!r.Enabled() || !r.Owner().ActiveInHierarchy()) continue;
    const MeshPtr& mesh = r.GetMesh();
    if (!mesh || mesh->vertices.empty() || mesh->submeshes.empty()) continue;
    GpuMesh* g = Upload(mesh);
    const Mat4 world = r.Owner().WorldMatrix();
    Vec3 bmin, bmax;
    TransformBounds(world, g->boundsMin, g->boundsMax, bmin, bmax);
    // One bone per mesh, shared by the draws of all its slots. The index is taken before the push,
    // so it points at the entry added next.
    const uint32_t bone = static_cast<uint32_t>(bones_.size());
    bones_.push_back(BoneRows(world));
    const bool flat = IsFlatGround(bmin, bmax);
    const auto& mats = r.Materials();
    // Slots without a material entry, and materials without a slot, are passed over. A material
    // entry that exists but is null draws with the default material.
    const size_t slots = std::min(g->slots.size(), mats.size());
    for (size_t s = 0; s < slots; ++s) {
      if (g->slots[s].count == 0) continue;
      const Material& mat = mats[s] ? *mats[s] : DefaultMaterial();
      DrawItem item;
      item.vao = g->vao;
      item.first = g->slots[s].first;
      item.count = g->slots[s].count;
      item.bones = bone;
      item.palette = static_cast<uint32_t>(colors_.size());
      const int layer = TextureLayer(mat.texture);
      colors_.push_back(LinearColor(mat.mainColor));
      surfaces_.emplace_back(std::clamp(mat.gloss, 0.0f, 1.0f), mat.emissive ? kLampGlow : 0.0f,
                             static_cast<float>(layer), 0.0f);
      item.textured = layer > 0;
      // An alpha just short of 1 still counts as opaque, so rounding does not send a solid object
      // to the blended pass.
      item.blended = mat.mainColor.w < 0.999f;
      item.boundsMin = bmin;
      item.boundsMax = bmax;
      candidates_.push_back(item);
      // Lamps, see-through slots and wide level ground cast nothing. This is decided per slot, so
      // the opaque frame of a window casts a shadow while its glass does not.
      if (r.castShadow && !item.blended && !mat.emissive && !flat) casters_.push_back(item);
    }
  }
}

void Renderer::CollectGroups() {
  for (auto& gp : groups_) {
    Group& g = *gp;
    // An inactive group is passed over before any check; changes to it are noticed, and merged,
    // when it is shown again.
    if (!g.group->Owner().ActiveInHierarchy()) continue;
    for (size_t i = 0; i < g.members.size() && !g.dirty; ++i) g.dirty = MemberChanged(g.members[i]);
    for (size_t i = 0; i < g.batches.size() && !g.dirty; ++i)
      g.dirty = ClassesChanged(g.batches[i].palette, g.batches[i].classes);
    if (g.dirty) RebuildGroup(g);
    for (const GroupBatch& b : g.batches) {
      // The batch's bones must lie in one unbroken run in the order of b.members, because each
      // vertex holds its bone's number within the batch and the draw uploads the run from boneAt.
      const uint32_t boneAt = static_cast<uint32_t>(bones_.size());
      // An inverted box, so that the first visible part replaces both corners.
      Vec3 bmin(std::numeric_limits<float>::max()), bmax(-std::numeric_limits<float>::max());
      bool any = false;
      for (uint32_t mi : b.members) {
        const Member& m = g.members[mi];
        MeshRenderer& r = *m.renderer;
        if (r.Enabled() && r.Owner().ActiveInHierarchy() && m.mesh) {
          const Mat4 w = r.Owner().WorldMatrix();
          bones_.push_back(BoneRows(w));
          Vec3 lo, hi;
          TransformBounds(w, m.boundsMin, m.boundsMax, lo, hi);
          bmin = glm::min(bmin, lo);
          bmax = glm::max(bmax, hi);
          any = true;
        } else {
          // A hidden part: its triangles collapse to a point and draw nothing.
          bones_.emplace_back(0.0f);
        }
      }
      // With no part visible the bones just added are taken back and no draw is listed. Otherwise
      // the inverted box above would go on to the culling.
      if (!any) {
        bones_.resize(boneAt);
        continue;
      }
      const uint32_t paletteAt = PushPalette(b.palette);
      const GpuMerged* gpu = b.full.get();
      if (b.coarse || b.simpler) {
        const Vec3 c = (bmin + bmax) * 0.5f;
        const float radius = 0.5f * glm::length(bmax - bmin);
        const float dist = glm::length(c - cameraPos_);
        // The bounding sphere's diameter on the screen, times the distance.
        const float pixelsTimesDist = 2.0f * radius * pixelsPerUnit_;
        // Both sides are multiplied by the distance, which avoids dividing by it. With
        // pixelsPerUnit_ 500 and radius 2 the left side is 2000: for a limit of 40 pixels the
        // coarse mesh is taken at distance 60 (2400) but not at 45 (1800). With the camera inside
        // the sphere the full mesh stays, and coarse goes before simpler when both limits are met.
        if (dist > radius && b.coarse && pixelsTimesDist < g.group->coarseBelowPixels * dist) {
          gpu = b.coarse.get();
          ++stats_.coarseGroups;
        } else if (dist > radius && b.simpler && pixelsTimesDist < g.group->simplerBelowPixels * dist) {
          gpu = b.simpler.get();
          ++stats_.simplerGroups;
        }
      }
      AddMergedItems(*gpu, boneAt, static_cast<uint32_t>(b.members.size()), paletteAt,
                     static_cast<uint32_t>(b.palette.size()), bmin, bmax, false);
    }
  }
}

void Renderer::CollectStatic() {
  // Looks for the first piece whose visibility, mesh or settings differ from those noted at the
  // last merge, and stops there, as one is enough to rebuild everything.
  for (size_t i = 0; i < staticMembers_.size() && !staticDirty_; ++i) {
    const Member& m = staticMembers_[i];
    const bool drawn = m.renderer->Enabled() && m.renderer->Owner().ActiveInHierarchy();
    staticDirty_ = drawn != m.drawn || MemberChanged(m);
  }
  for (size_t i = 0; i < staticBatches_.size() && !staticDirty_; ++i)
    staticDirty_ = ClassesChanged(staticBatches_[i]->palette, staticBatches_[i]->classes);
  if (staticDirty_) RebuildStatic();
  if (staticBatches_.empty()) return;
  const uint32_t bone = static_cast<uint32_t>(bones_.size());
  // The identity: scenery vertices are already in world space. All areas share this bone, which
  // lets the draws use the one-bone programs and skip uploading it again between them.
  bones_.emplace_back(1.0f);
  for (const auto& b : staticBatches_) {
    const uint32_t paletteAt = PushPalette(b->palette);
    // Scenery in one opaque draw per area where its untextured pieces are few.
    AddMergedItems(*b->gpu, bone, 1, paletteAt, static_cast<uint32_t>(b->palette.size()), b->boundsMin,
                   b->boundsMax, true);
  }
}

void Renderer::CollectBlobs(Scene& scene) {
  for (BlobShadow* b : scene.Listed<BlobShadow>()) {
    if (!b->Alive() || !b->Enabled()) continue;
    const SceneObject& o = b->Owner();
    if (!o.ActiveInHierarchy()) continue;
    const Mat4 world = o.WorldMatrix();
    const Vec3 pos(world[3]);
    // A known ground height goes before the estimate. Without one, an object at height 0.5 with a
    // drop of 0.5 has its ground at 0, and the blob is drawn at 0.03 to stay clear of it.
    const float ground = b->groundHeight ? *b->groundHeight : pos.y - b->drop;
    Vec3 f = Vec3(world * Vec4(kForward, 0.0f));
    f.y = 0.0f;
    // An object pointing straight up or down has no level direction left, and normalising a zero
    // vector would give NaN; it takes the default direction instead.
    const Vec3 forward = glm::length(f) > 1e-4f ? glm::normalize(f) : kForward;
    const Vec3 right(forward.z, 0.0f, -forward.x);
    blobs_.push_back({Vec3(pos.x, ground + 0.03f, pos.z), right * b->halfSize.x, forward * b->halfSize.y,
                      std::clamp(b->strength, 0.0f, 1.0f)});
  }
}

void Renderer::Render(Scene& scene, int width, int height) {
  if (initialised_ &&
      (builtQuality_ != options_.quality || builtShadowMap_ != (options_.shadows == ShadowMode::Map))) {
    std::string error;
    if (!BuildPrograms(&error)) Log::Warn("shaders for the new quality: " + error);
  }
  stats_ = {};
  // Cleared before any early return, so a frame that draws nothing, for lack of a camera or a
  // size, does not leave the last frame's draws and statistics behind.
  candidates_.clear();
  casters_.clear();
  opaque_.clear();
  blended_.clear();
  bones_.clear();
  colors_.clear();
  surfaces_.clear();
  blobs_.clear();
  camera_ = nullptr;
  hasCamera_ = false;
  ++frame_;
  if (!initialised_ || width <= 0 || height <= 0) return;
  if (frame_ % 120 == 0) SweepMeshes();
  SyncScene(scene);

  const SceneEnvironment& env = scene.Environment();
  // The caller may be drawing into a framebuffer of its own. The shadow pass binds another, and
  // this one is bound again after it.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);
  // The view mirrors Z (the world is left-handed), so a face seen from its front winds clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // glClear obeys the depth mask, so writing must be on here or the old depth values would stay.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glClearColor(env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera* cam = nullptr;
  // The first camera in the list that is alive, enabled and active is used. Without one the frame
  // ends with the horizon's colour and hasCamera_ stays false.
  for (Camera* c : scene.Listed<Camera>())
    if (c->Alive() && c->Enabled() && c->Owner().ActiveInHierarchy()) {
      cam = c;
      break;
    }
  if (!cam) return;
  camera_ = &cam->Owner();
  hasCamera_ = true;
  cameraPos_ = camera_->Position();
  view_ = ViewMatrix(cameraPos_, camera_->Rotation());
  aspect_ = static_cast<float>(width) / static_cast<float>(height);
  proj_ = ProjectionMatrix(cam->fieldOfView, aspect_, cam->nearPlane, cam->farPlane);
  // The projection's own (sanitised) field of view.
  tanHalfFov_ = 1.0f / proj_[1][1];
  viewProj_ = proj_ * view_;
  // Screen size of a bounding sphere: its radius over the distance, in pixels of the view height.
  pixelsPerUnit_ = static_cast<float>(height) * 0.5f / tanHalfFov_;

  // These come after the camera's values, since CollectGroups picks its meshes by cameraPos_ and
  // pixelsPerUnit_. They append to the shared bone and palette lists, and items refer to those by
  // index, so growth of the lists does no harm.
  CollectStatic();
  CollectGroups();
  CollectSingles();
  if (options_.shadows == ShadowMode::Blob) CollectBlobs(scene);

  // Culling: opaque and blended draws in view; shadow casters are culled by the light instead.
  Frustum frustum = Frustum::FromMatrix(viewProj_);
  for (const auto& it : candidates_) {
    Vec3 c = (it.boundsMin + it.boundsMax) * 0.5f;
    float radius = 0.5f * glm::length(it.boundsMax - it.boundsMin);
    float dist = glm::length(c - cameraPos_);
    // Drops what would be smaller on the screen than minScreenPixels. With pixelsPerUnit_ 500,
    // radius 0.1 and a limit of 2 pixels, an item goes at distance 60 (100 < 120) and stays at 40
    // (100 > 80). An item around the camera is kept whatever its size.
    bool tiny = dist > radius && 2.0f * radius * pixelsPerUnit_ < options_.minScreenPixels * dist;
    if (tiny || !frustum.IntersectsBox(it.boundsMin, it.boundsMax)) {
      ++stats_.meshesCulled;
      continue;
    }
    DrawItem d = it;
    // The view looks along negative z, so the sign is turned to make the depth grow with the
    // distance ahead.
    d.viewDepth = -(view_ * Vec4(c, 1.0f)).z;
    if (it.blended)
      blended_.push_back(d);
    else
      opaque_.push_back(d);
  }
  // Near to far: on software GL the depth test then rejects hidden pixels before they are shaded,
  // which outweighs the state changes the order costs.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.viewDepth != b.viewDepth) return a.viewDepth < b.viewDepth;
    return a.vao < b.vao;
  });
  // Far to near, because blending mixes each surface with what is already behind it. The order
  // goes by the centres of the boxes, one value per item.
  std::sort(blended_.begin(), blended_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });

  ComputeLight(env);
  shadowsThisFrame_ = options_.shadows == ShadowMode::Map && EnsureShadowMap();
  // The shadow pass leaves its own framebuffer and viewport bound, so both are put back before the
  // visible passes.
  if (shadowsThisFrame_) {
    ShadowPass();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
  }

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray_);
  // The order matters. Opaque draws lay down the depth that later passes test against without
  // writing any. The sky comes before blobs, glass and effects, because those blend with the
  // colours already on the screen.
  MainPass(env, false);
  if (options_.flushAfterOpaque) glFlush();
  if (env.drawSky) SkyPass(env);
  if (options_.shadows == ShadowMode::Blob) BlobPass();
  MainPass(env, true);
  EffectsPass(scene, env);

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Reads one error a frame, and logs it during the first 999 frames only, so a lasting error does
  // not fill the log for ever.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR && frame_ < 1000)
    Log::Warn("GL error " + std::to_string(err) + " in the scene pass");
}

// --- passes

void Renderer::ComputeLight(const SceneEnvironment& env) {
  // The scene gives screen colours; light adds up in linear terms. The ambient light comes from
  // a hemisphere, bluish from the sky and tinted by the ground from below, so shaded sides keep
  // their shape; glossy faces mirror the same sky.
  auto linear = [](const Color& c) { return Vec3(LinearColor(c)); };
  // Dividing by the luma leaves the hue without the brightness, and amount says how far to go from
  // white towards it. A grey gives c / luma = 1 and so no tint at all. The floor of 0.02 keeps
  // black from dividing by zero.
  auto tint = [](const Vec3& c, float amount) {
    const float luma = std::max(0.02f, glm::dot(c, Vec3(0.2126f, 0.7152f, 0.0722f)));
    return glm::mix(Vec3(1.0f), c / luma, amount);
  };
  const Vec3 ambient = linear(env.ambient);
  light_.sun = linear(env.sunColor);
  light_.skyLight = ambient * 1.8f * tint(linear(env.skyTop), 0.35f);
  light_.groundLight = ambient * 0.8f * tint(linear(env.groundColor), 0.5f);
  light_.reflectTop = linear(env.skyTop) * 0.9f;
  light_.reflectHorizon = linear(env.skyHorizon);
  light_.reflectGround = linear(env.groundColor) * 0.35f;
  // The fog glow and the sun's disc start from the screen colour as given, unlike the lights
  // above, which are linear.
  light_.fogGlow = Vec3(env.sunColor) * 0.12f;
  light_.sunDisc = Vec3(env.sunColor) * 0.8f;
  Vec3 l = env.sunDirection;
  // A direction of no length cannot be normalised; the light then falls straight down.
  sunDir_ = glm::length(l) > 1e-6f ? glm::normalize(l) : Vec3(0.0f, -1.0f, 0.0f);
  float d = std::max(10.0f, options_.shadowDistance);
  // The map covers a square around a point ahead of the camera, since what lies behind matters
  // less. A distance of 50 gives a radius of 30 about a centre 20 units ahead.
  float radius = d * 0.6f;
  Vec3 forward = camera_->Forward();
  Vec3 center = cameraPos_ + forward * (d * 0.4f);
  // lookAt needs an up direction that is not parallel to the view, so a sun nearly overhead takes
  // the z axis instead.
  Vec3 up = std::fabs(sunDir_.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : kWorldUp;
  // Depth range of the light's view: casters up to `back` units sunwards of the focus count.
  const float back = 150.0f;
  // The light's projection below runs from 1 to 300, so one world unit is 1/299 of the depth
  // range. The two must be changed together.
  shadowDepthPerUnit_ = 1.0f / (back * 2.0f - 1.0f);
  Mat4 lightView = glm::lookAt(center - sunDir_ * back, center, up);
  // Snap the centre to whole texels so shadows do not shimmer while the camera moves.
  int size = std::max(shadowSize_, 256);
  float texel = 2.0f * radius / static_cast<float>(size);
  // The world's origin as the light sees it serves as the fixed point. With texels of 0.03 and the
  // origin at 0.10, the nearest whole texel is 0.09, so the view shifts by -0.01. World points
  // then keep their place within a texel from frame to frame.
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
  // Pushes the stored depths a little away from the light, more on steep faces, so that lit
  // surfaces do not shadow themselves through rounding.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth_.Id());
  glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  Frustum light = Frustum::FromMatrix(lightViewProj_);
  // Neither value belongs to a real item, so the first one binds both. After that a change is made
  // only when the item needs it.
  uint32_t boundVao = 0, boundBones = ~0u;
  for (const auto& it : casters_) {
    if (!light.IntersectsBox(it.boundsMin, it.boundsMax)) continue;
    if (it.vao != boundVao) {
      glBindVertexArray(it.vao);
      boundVao = it.vao;
    }
    if (it.bones != boundBones) {
      // A bone is three vec4 rows, and the item's bones lie side by side from it.bones on, so one
      // call sends them all. The start index alone tells whether they are already there, as draws
      // with the same start have the same count.
      glUniform4fv(depthBones_, 3 * static_cast<GLsizei>(it.boneCount), glm::value_ptr(bones_[it.bones]));
      boundBones = it.bones;
    }
    // The last argument is a byte offset into the bound index buffer: an item starting at index
    // 300 begins at byte 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(it.first) * sizeof(uint32_t)));
    ++stats_.shadowDrawCalls;
    stats_.shadowTriangles += it.count / 3;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::MainPass(const SceneEnvironment& env, bool blended) {
  const auto& items = blended ? blended_ : opaque_;
  if (items.empty()) return;
  // Blended surfaces test depth but do not write it, so one pane of glass does not cut out another
  // drawn after it. The end of this method puts depth writing back, which the next frame's clear
  // needs too.
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glActiveTexture(GL_TEXTURE1);
  // The lit programs look for their shadow map on unit 1. Without shadows the one-texel map is
  // bound there, so the comparison sampler still has a depth texture to read.
  glBindTexture(GL_TEXTURE_2D, shadowsThisFrame_ ? shadowTex_ : noShadowTex_);
  glActiveTexture(GL_TEXTURE0);
  if (blended) {
    // Back to front, each run of items with the program its material needs: untextured glass and
    // light pools skip the fetch, which software GL would pay for on every pixel they cover.
    const std::span<const DrawItem> all(items);
    // Joins neighbours that use the same kind of program without changing the order. For textured,
    // textured, plain, textured this makes three calls, since moving the last one forward would
    // blend it out of turn.
    for (size_t i = 0; i < all.size();) {
      size_t end = i + 1;
      while (end < all.size() && all[end].textured == all[i].textured) ++end;
      const bool textured = all[i].textured;
      DrawLit(env, all.subspan(i, end - i), textured, true);
      i = end;
    }
  } else {
    // Half the triangles of a closed mesh look away: culled before setup and binning, which is
    // most of a software renderer's work per triangle.
    if (options_.cullBackFaces) glEnable(GL_CULL_FACE);
    // Two walks over the same sorted list, plain and then textured, each near to far within its
    // kind. This saves switching between the two kinds of program at the price of a perfect order
    // overall.
    DrawLit(env, items, false, false);
    DrawLit(env, items, true, false);
    // Culling covers the opaque draws alone; blended ones show both their sides, such as the far
    // wall of a glass box.
    glDisable(GL_CULL_FACE);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the items of one kind (textured or not; `all` takes every item), in their order, each with
// the program for its number of bones.
void Renderer::DrawLit(const SceneEnvironment& env, std::span<const DrawItem> items, bool textured,
                       bool all) {
  // Entry 0 looks its bone up per vertex, entry 1 is for draws of exactly one bone. The test
  // boneCount == 1 is used directly as the index here and below.
  LitProgram* const programs[2] = {textured ? &litTextured_ : &litPlain_,
                                   textured ? &litTexturedOneBone_ : &litPlainOneBone_};
  bool used[2] = {false, false};
  // Finds out first which programs will be needed, so the frame's uniforms are not sent to one
  // that draws nothing.
  for (const auto& it : items)
    if (all || it.textured == textured) used[it.boneCount == 1] = true;
  for (int k = 0; k < 2; ++k) {
    if (!used[k]) continue;
    const LitProgram& lit = *programs[k];
    glUseProgram(lit.program.Id());
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glUniform3fv(lit.sunDir, 1, glm::value_ptr(sunDir_));
    glUniform3fv(lit.sunColor, 1, glm::value_ptr(light_.sun));
    glUniform3fv(lit.skyLight, 1, glm::value_ptr(light_.skyLight));
    glUniform3fv(lit.groundLight, 1, glm::value_ptr(light_.groundLight));
    glUniform3fv(lit.reflectTop, 1, glm::value_ptr(light_.reflectTop));
    glUniform3fv(lit.reflectHorizon, 1, glm::value_ptr(light_.reflectHorizon));
    glUniform3fv(lit.reflectGround, 1, glm::value_ptr(light_.reflectGround));
    glUniform1f(lit.exposure, options_.exposure);
    glUniform3fv(lit.cameraPos, 1, glm::value_ptr(cameraPos_));
    glUniform3f(lit.fogColor, env.fogColor.x, env.fogColor.y, env.fogColor.z);
    glUniform3fv(lit.fogGlow, 1, glm::value_ptr(light_.fogGlow));
    glUniform1f(lit.fogDensity, std::max(0.0f, env.fogDensity));
    glUniform1f(lit.useShadow, shadowsThisFrame_ ? 1.0f : 0.0f);
    glUniform1f(lit.shadowDepthPerUnit, shadowDepthPerUnit_);
  }

  // What is currently bound, starting with values no item has. Consecutive draws from the same
  // batch then skip the vertex array, the bones and the palette.
  const LitProgram* current = nullptr;
  uint32_t boundVao = 0, boundBones = ~0u, boundPalette = ~0u;
  for (const auto& it : items) {
    if (!all && it.textured != textured) continue;
    const LitProgram& lit = *programs[it.boneCount == 1];
    if (&lit != current) {
      // Bones and palette are the program's own uniforms.
      glUseProgram(lit.program.Id());
      current = &lit;
      // The other program has not received these values, or holds older ones, so both are sent
      // again. The vertex array is not part of a program and stays bound.
      boundBones = boundPalette = ~0u;
    }
    if (it.vao != boundVao) {
      glBindVertexArray(it.vao);
      boundVao = it.vao;
    }
    if (it.bones != boundBones) {
      const GLsizei n = static_cast<GLsizei>(it.boneCount);
      glUniform4fv(lit.bones, 3 * n, glm::value_ptr(bones_[it.bones]));
      boundBones = it.bones;
    }
    if (it.palette != boundPalette) {
      const GLsizei n = static_cast<GLsizei>(it.paletteCount);
      glUniform4fv(lit.colors, n, glm::value_ptr(colors_[it.palette]));
      glUniform4fv(lit.surfaces, n, glm::value_ptr(surfaces_[it.palette]));
      boundPalette = it.palette;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(it.first) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    ++stats_.meshesDrawn;
    stats_.triangles += it.count / 3;
  }
}

void Renderer::SkyPass(const SceneEnvironment& env) {
  glDepthMask(GL_FALSE);
  glUseProgram(sky_.Id());
  const Quat rot = glm::normalize(camera_->Rotation());
  // The view ray at screen position (x, y), each from -1 to 1, is forward + x * right + y * up.
  // Scaling by the tangent of half the field of view, and by the aspect sideways, makes the rays
  // at the edges meet the projection's.
  const Vec3 right = rot * kRight * tanHalfFov_ * aspect_, up = rot * kWorldUp * tanHalfFov_,
             forward = rot * kForward;
  glUniform3fv(sky_.Uniform("uRayRight"), 1, glm::value_ptr(right));
  glUniform3fv(sky_.Uniform("uRayUp"), 1, glm::value_ptr(up));
  glUniform3fv(sky_.Uniform("uRayForward"), 1, glm::value_ptr(forward));
  glUniform3f(sky_.Uniform("uSkyTop"), env.skyTop.x, env.skyTop.y, env.skyTop.z);
  glUniform3f(sky_.Uniform("uSkyHorizon"), env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z);
  glUniform3f(sky_.Uniform("uGround"), env.groundColor.x, env.groundColor.y, env.groundColor.z);
  glUniform3fv(sky_.Uniform("uSunDir"), 1, glm::value_ptr(sunDir_));
  glUniform3f(sky_.Uniform("uFogColor"), env.fogColor.x, env.fogColor.y, env.fogColor.z);
  glUniform3fv(sky_.Uniform("uFogGlow"), 1, glm::value_ptr(light_.fogGlow));
  glUniform3fv(sky_.Uniform("uSunDisc"), 1, glm::value_ptr(light_.sunDisc));
  // Only the part of the screen above the horizon: below it the ground and the clear colour
  // (the horizon's) show, and software GL pays for every pixel a full-screen pass touches.
  float lo = -1.0f, hi = 1.0f;
  // The horizon is where the ray's height is 0: forward.y + x * right.y + y * up.y = 0, solved for
  // y at x = -1 and x = 1. A level camera gives 0 at both edges, so the sky starts at -0.02. Near
  // a zero up.y the division has no use and the whole screen is drawn.
  const float upY = up.y;
  if (std::fabs(upY) > 1e-4f) {
    // Screen height of the horizon (the view ray's y is 0) at the left and right edges.
    float yl = -(forward.y - right.y) / upY, yr = -(forward.y + right.y) / upY;
    // With the camera upright the sky lies above the horizon, with it upside down below. The lower
    // or higher edge is taken, so a tilted horizon is covered fully, and 0.02 is added to hide the
    // seam.
    if (upY > 0.0f)
      lo = std::clamp(std::min(yl, yr) - 0.02f, -1.0f, 1.0f);
    else
      hi = std::clamp(std::max(yl, yr) + 0.02f, -1.0f, 1.0f);
  }
  // Looking steeply down pushes the horizon off the top, both ends are clamped to 1 and nothing is
  // drawn. The quad has the 12 floats the buffer was made with, so it is replaced without a new
  // allocation.
  if (hi - lo > 1e-4f) {
    const float quad[12] = {-1.0f, lo, 1.0f, lo, 1.0f, hi, -1.0f, lo, 1.0f, hi, -1.0f, hi};
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
}

void Renderer::EffectsPass(Scene& scene, const SceneEnvironment& env) {
  effectVertices_.clear();
  // Adds the nine floats of one vertex, in the order of the attributes set up in Init.
  auto vertex = [&](const Vec3& p, float cx, float cy, const Color& c) {
    effectVertices_.insert(effectVertices_.end(), {p.x, p.y, p.z, cx, cy, c.x, c.y, c.z, c.w});
  };
  // Marks first, under the puffs; just above the ground, which the polygon offset below keeps
  // them on.
  for (GroundMarks* m : scene.Listed<GroundMarks>()) {
    if (!m->Alive() || !m->Enabled() || !m->Owner().ActiveInHierarchy()) continue;
    for (const GroundMarks::Quad& q : m->Quads()) {
      const float fade = m->Fade(q);
      if (fade <= 0.0f) continue;
      // Corners 0 and 1 are the back end of a piece and 2 and 3 its front. Each end has its own
      // strength, so the mark fades evenly along its length and meets the next piece without a
      // step if their strengths agree.
      Color back = m->color, front = m->color;
      back.w *= q.strength[0] * fade;
      front.w *= q.strength[1] * fade;
      const Vec3 lift(0.0f, 0.02f, 0.0f);
      vertex(q.corners[0] + lift, 0, 0, back);
      vertex(q.corners[1] + lift, 0, 0, back);
      vertex(q.corners[3] + lift, 0, 0, front);
      vertex(q.corners[0] + lift, 0, 0, back);
      vertex(q.corners[3] + lift, 0, 0, front);
      vertex(q.corners[2] + lift, 0, 0, front);
    }
  }
  // Puffs face the camera. They take the scene's light: dim in a dim scene.
  const Quat rot = glm::normalize(camera_->Rotation());
  const Vec3 right = rot * kRight, up = rot * kWorldUp;
  const Vec3 light = light_.skyLight + light_.sun * 0.6f;
  // The square root brings the linear brightness roughly back to screen terms. The floor of 0.35
  // keeps puffs visible in the dark, and the limit of 1 keeps them from outshining their own
  // colour.
  const float shade = std::clamp(
      std::sqrt(glm::dot(light, Vec3(0.2126f, 0.7152f, 0.0722f))) * options_.exposure, 0.35f, 1.0f);
  // The light quality draws every second particle, which halves the pixels to blend; the system
  // itself still has them all.
  const size_t stride = options_.quality == RenderQuality::Light ? 2 : 1;
  for (ParticleSystem* ps : scene.Listed<ParticleSystem>()) {
    if (!ps->Alive() || !ps->Enabled() || !ps->Owner().ActiveInHierarchy()) continue;
    const auto& all = ps->Particles();
    for (size_t i = 0; i < all.size(); i += stride) {
      const ParticleSystem::Particle& p = all[i];
      // The share of its life a particle has used; the floor under life avoids dividing by zero.
      // At t = 0.125 the alpha below peaks near 0.77 of the colour's own, and at 0.5 it is down to
      // 0.25.
      const float t = std::clamp(p.age / std::max(p.life, 1e-3f), 0.0f, 1.0f);
      // In quickly, out slowly.
      const float alpha = p.color.w * std::min(1.0f, t * 8.0f) * (1.0f - t) * (1.0f - t);
      if (alpha <= 0.004f || p.size <= 0.0f) continue;
      // Leaves out puffs behind the camera and those less than 0.3 ahead, where one would cover
      // much of the view.
      if (glm::dot(p.position - cameraPos_, rot * kForward) < 0.3f) continue;
      const Color c{p.color.x * shade, p.color.y * shade, p.color.z * shade, alpha};
      const Vec3 r = right * p.size, u = up * p.size;
      vertex(p.position - r - u, -1, -1, c);
      vertex(p.position + r - u, 1, -1, c);
      vertex(p.position + r + u, 1, 1, c);
      vertex(p.position - r - u, -1, -1, c);
      vertex(p.position + r + u, 1, 1, c);
      vertex(p.position - r + u, -1, 1, c);
    }
  }
  if (effectVertices_.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // A negative offset draws slightly nearer than the real depth, so marks lying almost on the
  // ground win the depth test instead of flickering.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  glUseProgram(effect_.Id());
  glUniformMatrix4fv(effect_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform3fv(effect_.Uniform("uCameraPos"), 1, glm::value_ptr(cameraPos_));
  glUniform3fv(effect_.Uniform("uSunDir"), 1, glm::value_ptr(sunDir_));
  glUniform3f(effect_.Uniform("uFogColor"), env.fogColor.x, env.fogColor.y, env.fogColor.z);
  glUniform3fv(effect_.Uniform("uFogGlow"), 1, glm::value_ptr(light_.fogGlow));
  glUniform1f(effect_.Uniform("uFogDensity"), std::max(0.0f, env.fogDensity));
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  // New storage on every frame: the driver can hand out a fresh block while the GPU still reads
  // the last one, and the size may change freely.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices_.size() * sizeof(float)),
               effectVertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effectVertices_.size() / 9));
  ++stats_.drawCalls;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Every blob in one draw, its corners written out on the CPU.
void Renderer::BlobPass() {
  if (blobs_.empty()) return;
  blobVertices_.clear();
  // Six vertices for each blob, of six floats each, so one blob adds 36 numbers and the division
  // by 6 at the draw gives the vertex count back.
  for (const Blob& b : blobs_)
    for (const auto& c : kBlobCorners) {
      // The corner factors are -1 or 1, so the axes hold half sizes and the quad reaches that far
      // to each side of the centre. The same factors are sent along as the corner attribute.
      const Vec3 p = b.center + b.axisX * c[0] + b.axisZ * c[1];
      blobVertices_.insert(blobVertices_.end(), {p.x, p.y, p.z, c[0], c[1], b.strength});
    }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  glUseProgram(blob_.Id());
  glUniformMatrix4fv(blob_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glBindVertexArray(blobVao_);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobVertices_.size() * sizeof(float)),
               blobVertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(blobVertices_.size() / 6));
  ++stats_.drawCalls;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace gr
