// renderer.cpp -- the fixed-function scene model in OpenGL 3.3 shaders, instanced by mesh and texture
#include "engine/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace engine_sdl {

namespace {

// ---- Constants ----------------------------------------------------------------------------------------------
constexpr int kMaxShaderLights = 8;  // as many as the fixed-function pipeline lit at once

// Attribute slots shared by the object shader and every mesh's vertex array.
constexpr GLuint kAttrPosition = 0;
// These numbers must match the layout(location = ...) numbers in the shader text below, because
// the slots are fixed there and never asked for by name.
constexpr GLuint kAttrNormal = 1;
constexpr GLuint kAttrUv = 2;
constexpr GLuint kAttrColour = 3;
// A mat4 attribute does not fit one slot, so the world matrix fills slots 4 to 7 and the next free
// slot is 8. MeshFor enables 4 to 9 in one loop and relies on these numbers running on without a
// gap.
constexpr GLuint kAttrWorld = 4;  // four slots, one per matrix row
constexpr GLuint kAttrTint = 8;
// Four floats: u scroll, v scroll, brightness factor, and a flag that is 1 when the tint replaces
// the vertex colours. CollectItems fills them in this order and the vertex shader reads them as x,
// y, z, w.
constexpr GLuint kAttrParams = 9;
// Sprite shader slots.
constexpr GLuint kAttrRect = 0;
constexpr GLuint kAttrAlpha = 1;
// DrawSprites pushes exactly this many floats for each sprite and derives its stride and byte
// offsets from it, so a new per-sprite value has to change both.
constexpr int kSpriteFloats = 5;  // x, y, width, height in pixels, alpha 0..1

// kBlendNone also decides the pass: CollectItems puts an item with any other value in the blended
// list, which is drawn back to front without writing depth.
constexpr std::uint8_t kBlendNone = 0;
constexpr std::uint8_t kBlendModulate2x = 1;
constexpr std::uint8_t kBlendAdditive = 2;
constexpr std::uint8_t kBlendAlpha = 3;

// Lighting is computed per vertex, as the fixed-function pipeline does: ambient plus each light's diffuse
// term (Lambert) times the vertex's material colour, clamped, then scaled by the object's brightness. Point
// lights fall off as 1 / (1 + 9 d^2 / range^2) and stop at their range. The world uses Direct3D's
// conventions (row vectors, depth 0..1); the matrices arrive row-major, which GLSL reads as their transposes,
// so M * v here is v * M there, and depth is remapped to GL's -w..w at the end.
//
// The software rasteriser runs vertex shaders on one thread, so each set-up gets its own program: unlit
// objects skip lighting altogether, and lit ones have their light counts compiled in (loops unrolled, no
// branches). The #define lines are put in front of this text.
constexpr const char* kObjectVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 iWorld0;
layout(location = 5) in vec4 iWorld1;
layout(location = 6) in vec4 iWorld2;
layout(location = 7) in vec4 iWorld3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
#if LIT
uniform vec3 uAmbient;
#if DIRECTIONAL_LIGHTS > 0
uniform vec3 uToLight[DIRECTIONAL_LIGHTS];         // unit vector toward the light
uniform vec3 uDirectionalColour[DIRECTIONAL_LIGHTS];
#endif
#if POINT_LIGHTS > 0
uniform vec4 uPointPosition[POINT_LIGHTS];         // xyz, range squared
uniform vec4 uPointColour[POINT_LIGHTS];           // rgb, 9 / range squared
#endif
#endif
out vec4 vColour;
out vec2 vUv;
void main() {
  mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
  vec4 worldPos = world * vec4(aPosition, 1.0);
  vec4 clip = uViewProj * worldPos;
  clip.z = clip.z * 2.0 - clip.w;
  gl_Position = clip;
  vec4 base = iParams.w > 0.5 ? iTint : aColour;
  vec3 rgb = base.rgb;
#if LIT
  vec3 n = mat3(world) * aNormal;
  float len2 = dot(n, n);
  n = len2 > 0.0 ? n * inversesqrt(len2) : n;
  vec3 light = uAmbient;
#if DIRECTIONAL_LIGHTS > 0
  for (int i = 0; i < DIRECTIONAL_LIGHTS; ++i) light += uDirectionalColour[i] * max(dot(n, uToLight[i]), 0.0);
#endif
#if POINT_LIGHTS > 0
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointPosition[i].xyz - worldPos.xyz;
    float d2 = dot(d, d);
    float lambert = d2 > 0.0 ? max(dot(n, d * inversesqrt(d2)), 0.0) : 0.0;
    float attenuation = d2 > uPointPosition[i].w ? 0.0 : 1.0 / (1.0 + uPointColour[i].w * d2);
    light += uPointColour[i].rgb * (lambert * attenuation);
  }
#endif
  rgb = clamp(rgb * light, 0.0, 1.0);
#endif
  vColour = vec4(rgb * iParams.z, base.a);
  vUv = aUv + iParams.xy;
}
)";

// Unlike the object vertex text, this one carries its own #version line, since it is compiled as
// it stands for the unlit and lit programs alike.
constexpr const char* kObjectFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  fragColour = texture(uTexture, vUv) * vColour;
}
)";

// Sprites: a quad per instance from the vertex number, in window pixels from the top-left corner.
constexpr const char* kSpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec4 iRect;
layout(location = 1) in float iAlpha;
uniform vec2 uScreen;
out vec2 vUv;
out float vAlpha;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 pixel = iRect.xy + corner * iRect.zw;
  gl_Position = vec4(pixel.x / uScreen.x * 2.0 - 1.0, 1.0 - pixel.y / uScreen.y * 2.0, 0.0, 1.0);
  vUv = corner;
  vAlpha = iAlpha;
}
)";

// The sprite's fade scales only the alpha. The colour is left alone because DrawSprites blends by
// source alpha, which already weakens the colour by that amount.
constexpr const char* kSpriteFragmentShader = R"(#version 330 core
in vec2 vUv;
in float vAlpha;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColour = vec4(t.rgb, t.a * vAlpha);
}
)";

// ---- Helpers ------------------------------------------------------------------------------------------------

GLuint CompileShader(GLenum kind, const char* source, std::string* error) {
  // Answers 0 on failure, with the driver's log in *error, cut to 1023 characters by the buffer.
  // The failed shader is deleted here, so a caller has nothing to free.
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Builds both stages and links them, answering 0 with *error set if any step fails. Each early
// return deletes what was made before it, so no shader or program is left behind.
GLuint LinkProgram(const char* vertex, const char* fragment, std::string* error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, error);
  if (vs == 0) return 0;
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader attached to a program is only marked for deletion and lives until the program goes,
  // so deleting both here leaves glDeleteProgram as the one clean-up needed later.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// With a buffer bound, OpenGL takes the pointer argument of glVertexAttribPointer as a byte offset
// into that buffer. This makes the cast in one place; the result is never dereferenced.
const void* ByteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// 64-bit content hash of a mesh, so that copies of one model share one set of GPU buffers.
std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t size) {
  // h is both the seed and the running state, so calls can be chained over several blocks. Whole
  // 8-byte words are mixed first and the remainder byte by byte: 12 bytes make one word and four
  // single steps.
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // Copying the word avoids an unaligned read, as data may start at any address.
    std::memcpy(&word, p + i, 8);
    h = (h ^ word) * 0x100000001B3ull;
    // A multiplication carries changes only toward the higher bits; folding the high bits back
    // down lets them affect the low bits too.
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

std::uint64_t HashMesh(const engine::Mesh& mesh) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  h = HashBytes(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(engine::Vertex));
  h = HashBytes(h, mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
  // The two counts go in last, so that the same run of bytes split differently between vertices
  // and indices gives a different input to the hash.
  std::uint64_t counts[2] = {mesh.vertices.size(), mesh.indices.size()};
  return HashBytes(h, counts, sizeof counts);
}

// Reorders 0xAARRGGBB into r, g, b, a between 0 and 1, the order the shaders expect. For example
// 0x80FF4000 becomes 1.0, 0.251, 0.0, 0.502.
void ColourToFloats(std::uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFFu) / 255.0f;
  out[3] = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
}

// Scrolls only matter modulo one texture repeat; wrapping them here keeps float precision in the shader
// however far a backdrop has turned.
float WrapScroll(float s) { return static_cast<float>(static_cast<double>(s) - std::floor(static_cast<double>(s))); }

void SetBlend(std::uint8_t blend) {
  switch (blend) {
    case kBlendModulate2x:
      glEnable(GL_BLEND);
      // The result is source times destination plus destination times source, twice their product.
      // A source of 0.5 leaves the picture as it is, darker values darken it and brighter ones
      // lighten it.
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      break;
    case kBlendAdditive:
      glEnable(GL_BLEND);
      // The source is weighted by its own colour before it is added: 0.5 adds 0.25 and 1.0 adds
      // 1.0, while black adds nothing. Alpha plays no part.
      glBlendFunc(GL_SRC_COLOR, GL_ONE);
      break;
    case kBlendAlpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:
      glDisable(GL_BLEND);
      break;
  }
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------------------------------------

bool Renderer::Init(std::string* error) {
  // Needs a current OpenGL context. Only the unlit program is built here; the lit ones depend on
  // the number of lights and are built by PrepareObjectPrograms when first needed.
  unlitProgram_ = BuildObjectProgram(false, 0, 0, error);
  if (unlitProgram_.id == 0) return false;
  spriteProgram_ = LinkProgram(kSpriteVertexShader, kSpriteFragmentShader, error);
  if (spriteProgram_ == 0) return false;
  spriteUniforms_.screen = glGetUniformLocation(spriteProgram_, "uScreen");
  spriteUniforms_.texture = glGetUniformLocation(spriteProgram_, "uTexture");

  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &spriteBuffer_);
  glGenVertexArrays(1, &spriteVao_);
  // The vertex array remembers which slots are on and that they step once per instance. The
  // pointers are left out because DrawSprites sets them for each run of sprites.
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
  glEnableVertexAttribArray(kAttrRect);
  glVertexAttribDivisor(kAttrRect, 1);
  glEnableVertexAttribArray(kAttrAlpha);
  glVertexAttribDivisor(kAttrAlpha, 1);
  glBindVertexArray(0);

  glGenSamplers(1, &samplerLinear_);
  // This filter reads mipmaps, so every texture drawn with it needs a full chain, or it counts as
  // incomplete and does not sample properly. The white texture and TextureFor both call
  // glGenerateMipmap for that reason.
  glSamplerParameteri(samplerLinear_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(samplerLinear_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(samplerLinear_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(samplerLinear_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Filtering lives in sampler objects and not in the textures, so two objects can show one image,
  // one smoothed and one not, without a second copy or a change of texture state.
  glGenSamplers(1, &samplerPoint_);
  glSamplerParameteri(samplerPoint_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(samplerPoint_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(samplerPoint_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(samplerPoint_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenSamplers(1, &samplerSprite_);
  glSamplerParameteri(samplerSprite_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(samplerSprite_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps a sprite's edge from blending with the opposite edge of its image, which
  // repeating would do under linear filtering.
  glSamplerParameteri(samplerSprite_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(samplerSprite_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // White leaves whatever it is multiplied with unchanged, so objects without an image go through
  // the same shader as textured ones and show their plain colour.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glGenerateMipmap(GL_TEXTURE_2D);

  // Rows of pixels are taken as tightly packed, with no padding at their ends.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Direct3D culls counter-clockwise faces: front faces run clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // With "less or equal", a surface drawn later at exactly the same depth replaces the earlier
  // one; plain "less" would drop it.
  glDepthFunc(GL_LEQUAL);
  return true;
}

// Needs the context still current. The caches that hold mesh pointers are emptied together with
// meshes_, since their pointers lead into it.
void Renderer::Shutdown() {
  for (auto& [hash, mesh] : meshes_) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  meshes_.clear();
  objectCache_.clear();
  cachedObjects_.clear();
  for (Texture& t : textures_) {
    if (t.name != 0) glDeleteTextures(1, &t.name);
  }
  textures_.clear();
  glDeleteTextures(1, &whiteTexture_);
  glDeleteSamplers(1, &samplerLinear_);
  glDeleteSamplers(1, &samplerPoint_);
  glDeleteSamplers(1, &samplerSprite_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &spriteBuffer_);
  glDeleteVertexArrays(1, &spriteVao_);
  glDeleteProgram(unlitProgram_.id);
  unlitProgram_ = ObjectProgram{};
  for (auto& [key, program] : litPrograms_) glDeleteProgram(program.id);
  litPrograms_.clear();
  glDeleteProgram(spriteProgram_);
  spriteProgram_ = 0;
}

// ---- Resources ----------------------------------------------------------------------------------------------

Renderer::GpuMesh* Renderer::MeshFor(int object, const engine::ObjectState& state) {
  // Finds the GPU buffers for an object and marks the object as seen in this frame. While the mesh
  // version stays the same it answers from the cache without hashing; otherwise it gives up its
  // share of the old mesh and takes one of the mesh with the new content. Object numbers must lie
  // in 0 to kMaxObjects.
  auto n = static_cast<std::size_t>(object);
  if (objectCache_.size() <= n) objectCache_.resize(static_cast<std::size_t>(engine::kMaxObjects) + 1);
  ObjectCache& cache = objectCache_[n];
  // A seenFrame of 0 means the object is not in cachedObjects_ yet, so each object is listed once.
  // CollectItems raises frame_ before it calls this and later walks that list to find deleted
  // objects.
  if (cache.seenFrame == 0) cachedObjects_.push_back(object);
  cache.seenFrame = frame_;
  if (cache.mesh != nullptr && cache.meshVersion == state.meshVersion) return cache.mesh;

  std::uint64_t hash = HashMesh(state.mesh);
  // The old share goes first. If this object was the last user, the old mesh is deleted even when
  // the new content has the same hash, and the lookup below then makes a fresh entry.
  if (cache.mesh != nullptr) ReleaseMesh(cache.contentHash);
  GpuMesh& mesh = meshes_[hash];
  // An entry that meshes_ has just made has no vertex array yet, so this is the first object with
  // that content. A further copy skips the upload and is only counted as a user.
  if (mesh.vao == 0) {
    const engine::Mesh& m = state.mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(engine::Vertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    // Indices that point past the vertices would read outside the buffer: such a mesh draws nothing.
    bool indicesValid =
        std::all_of(m.indices.begin(), m.indices.end(), [&](std::uint32_t i) { return i < m.vertices.size(); });
    // Rounded down to whole triangles: 10 indices draw 9. A count of 0 makes CollectItems leave
    // the object out.
    mesh.indexCount = indicesValid ? static_cast<GLsizei>(m.indices.size() / 3 * 3) : 0;
    // The radius is the distance of the farthest vertex from the model's own origin, not from its
    // centre. CollectItems scales it to estimate how large the object is.
    for (const engine::Vertex& v : m.vertices) {
      mesh.radius = std::max(mesh.radius, std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y +
                                                    v.position.z * v.position.z));
    }
    // The index buffer binding is part of the bound vertex array, so this must come while mesh.vao
    // is bound; DrawBatches then needs to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    // 16-bit indices where they reach every vertex: half the index traffic for the rasteriser.
    if (m.vertices.size() <= 65536) {
      // 65536 vertices have the highest index 65535, which still fits. Larger indices would be cut
      // short here, but a mesh holding such an index already has an indexCount of 0.
      std::vector<std::uint16_t> shortIndices(m.indices.begin(), m.indices.end());
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                   shortIndices.data(), GL_STATIC_DRAW);
      mesh.indexType = GL_UNSIGNED_SHORT;
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                   m.indices.data(), GL_STATIC_DRAW);
      mesh.indexType = GL_UNSIGNED_INT;
    }
    constexpr auto kStride = static_cast<GLsizei>(sizeof(engine::Vertex));
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, kStride,
                          ByteOffset(offsetof(engine::Vertex, position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, kStride, ByteOffset(offsetof(engine::Vertex, normal)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, kStride, ByteOffset(offsetof(engine::Vertex, u)));
    // 0xAARRGGBB stored little-endian is B, G, R, A in memory: GL_BGRA reads it as (r, g, b, a).
    glEnableVertexAttribArray(kAttrColour);
    glVertexAttribPointer(kAttrColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          ByteOffset(offsetof(engine::Vertex, colour)));
    // Slots 4 to 9 (four matrix rows, tint, params) advance once per instance instead of once per
    // vertex. Their pointers stay unset here, since they depend on where a batch starts in the
    // shared instance buffer.
    for (GLuint i = 0; i < 6; ++i) {
      glEnableVertexAttribArray(kAttrWorld + i);
      glVertexAttribDivisor(kAttrWorld + i, 1);
    }
    // Unbinding keeps later buffer calls from changing this mesh's vertex array by accident.
    glBindVertexArray(0);
  }
  // One count for each object that holds the mesh, matched by one ReleaseMesh with the stored
  // contentHash. The cached pointer stays good only while the entry keeps its address in meshes_
  // and this share is held.
  ++mesh.users;
  cache.mesh = &mesh;
  cache.meshVersion = state.meshVersion;
  cache.contentHash = hash;
  return &mesh;
}

// Gives back one object's share and frees the buffers with the last one. An unknown hash is
// ignored. Callers must drop or replace their cached pointer afterwards, since the entry may be
// gone.
void Renderer::ReleaseMesh(std::uint64_t hash) {
  auto it = meshes_.find(hash);
  if (it == meshes_.end()) return;
  if (--it->second.users > 0) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vertexBuffer);
  glDeleteBuffers(1, &it->second.indexBuffer);
  meshes_.erase(it);
}

// Answers the texture of an image, uploading it only when it is new or its version has changed. An
// image that is absent, has no area or holds fewer than width * height * 4 bytes gives the white
// texture, so the upload never reads past the pixel data.
GLuint Renderer::TextureFor(int image) {
  const engine::ImageState* img = engine::Image(image);
  if (img == nullptr || img->width <= 0 || img->height <= 0 ||
      img->rgba.size() < static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4) {
    return whiteTexture_;
  }
  auto n = static_cast<std::size_t>(image);
  // Grown once to its full size, so later calls do not move the entries. Image numbers must not
  // exceed kMaxImages.
  if (textures_.size() <= n) textures_.resize(static_cast<std::size_t>(engine::kMaxImages) + 1);
  Texture& t = textures_[n];
  if (t.name != 0 && t.version == img->version) return t.name;
  // A changed image keeps its texture name and gets new contents, so the name is created only once
  // in its life.
  if (t.name == 0) glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  t.version = img->version;
  return t.name;
}

// Uploads the new pixels at once, so the next draw finds the version current. If the version has
// not moved, nothing is uploaded.
void Renderer::ImageChanged(int image) { TextureFor(image); }

void Renderer::ImageDeleted(int image) {
  auto n = static_cast<std::size_t>(image);
  if (image <= 0 || n >= textures_.size() || textures_[n].name == 0) return;
  glDeleteTextures(1, &textures_[n].name);
  // Resetting the entry forgets the version as well, so an image that later takes the same number
  // is uploaded even if its version happens to match.
  textures_[n] = Texture{};
}

// ---- Frame --------------------------------------------------------------------------------------------------

void Renderer::CollectItems() {
  // Turns the engine's objects into draw items and sorts them into the opaque, blended and on-top
  // lists. The frame number must rise first, as it is what tells living objects from deleted ones
  // below.
  ++frame_;
  items_.clear();
  const engine::CameraState& camera = engine::Camera();
  for (int number : engine::ObjectNumbers()) {
    const engine::ObjectState* o = engine::Object(number);
    if (o == nullptr) continue;
    // Asked for before the hidden test, so a hidden object still counts as seen and keeps its
    // buffers, ready for when it is shown again.
    GpuMesh* mesh = MeshFor(number, *o);
    if (o->hidden || mesh->indexCount == 0) continue;

    DrawItem item{};
    item.mesh = mesh;
    // An object with its own colour ignores its image and is drawn with white, so its tint comes
    // through unchanged.
    item.texture = (!o->hasColour && o->image != 0) ? TextureFor(o->image) : whiteTexture_;
    // The blend mode wins over the alpha mode: an object with both set is added or multiplied, not
    // alpha blended.
    if (o->blendMode == 1) {
      item.blend = kBlendModulate2x;
    } else if (o->blendMode == 2) {
      item.blend = kBlendAdditive;
    } else if (o->alphaMode == 1) {
      item.blend = kBlendAlpha;
    } else {
      item.blend = kBlendNone;
    }
    item.lit = o->lighting;
    item.pointFilter = o->textureFilter == 0;
    item.onTop = o->drawOnTop;
    item.order = static_cast<std::uint32_t>(number);
    engine::Matrix4 world = engine::ObjectWorldMatrix(*o);
    std::memcpy(item.instance.world, world.m, sizeof item.instance.world);
    float dx = world.m[3][0] - camera.position.x;
    float dy = world.m[3][1] - camera.position.y;
    float dz = world.m[3][2] - camera.position.z;
    // The squared distance from the camera to the object's origin. It is only compared with other
    // distances, and squares sort the same way, so no root is taken.
    item.distance = dx * dx + dy * dy + dz * dz;
    // The longest of the three axis rows gives the largest stretch. With rows of length 1, 2 and 1
    // the squared maximum is 4, so a mesh of radius 3 gets the extent 6.
    float scale = 0.0f;
    for (int row = 0; row < 3; ++row) {
      const float* r = world.m[row];
      scale = std::max(scale, r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    item.extent = mesh->radius * std::sqrt(scale);
    ColourToFloats(o->colour, item.instance.colour);
    item.instance.params[0] = WrapScroll(o->uvScrollU);
    item.instance.params[1] = WrapScroll(o->uvScrollV);
    // 100 percent is a factor of 1. The shader applies it after the light has been clamped, so
    // values above 100 can still brighten a fully lit colour.
    item.instance.params[2] = o->brightnessPercent / 100.0f;
    item.instance.params[3] = o->hasColour ? 1.0f : 0.0f;
    items_.push_back(item);
  }

  // Objects deleted since the last frame give their meshes back.
  for (std::size_t i = 0; i < cachedObjects_.size();) {
    ObjectCache& cache = objectCache_[static_cast<std::size_t>(cachedObjects_[i])];
    if (cache.seenFrame == frame_) {
      ++i;
      continue;
    }
    if (cache.mesh != nullptr) ReleaseMesh(cache.contentHash);
    cache = ObjectCache{};
    // The last number takes the freed place, and i stays where it is so that this number is
    // checked too.
    cachedObjects_[i] = cachedObjects_.back();
    cachedObjects_.pop_back();
  }

  // The lists hold pointers into items_, so they are filled only once items_ is complete; an
  // earlier push_back could have moved the items. They are good until the next call of
  // CollectItems.
  opaque_.clear();
  blended_.clear();
  onTop_.clear();
  for (const DrawItem& item : items_) {
    if (item.onTop) {
      onTop_.push_back(&item);
    } else if (item.blend != kBlendNone) {
      blended_.push_back(&item);
    } else {
      opaque_.push_back(&item);
    }
  }
}

namespace {

// Batch key: what one instanced draw call shares.
bool SameBatch(const auto* a, const auto* b) {
  // Only neighbours are compared, so a list must be sorted beforehand for equal items to meet in
  // one draw call.
  return a->mesh == b->mesh && a->texture == b->texture && a->blend == b->blend && a->lit == b->lit &&
         a->pointFilter == b->pointFilter;
}

// Blend is compared in SameBatch but not here, because the sorted ranges already share one blend:
// the opaque list has none, and DrawFrame sorts blended items only within a run of the same blend.
bool BatchLess(const auto* a, const auto* b) {
  if (a->lit != b->lit) return a->lit < b->lit;  // one program switch
  // Addresses give no meaningful order, but they bring equal meshes together, which is all that
  // batching needs.
  if (a->mesh != b->mesh) return a->mesh < b->mesh;
  if (a->texture != b->texture) return a->texture < b->texture;
  if (a->pointFilter != b->pointFilter) return a->pointFilter < b->pointFilter;
  return a->order < b->order;
}

}  // namespace

// Small things (balls, marks) mostly stand in front of big ones (the frame, the backdrop drum that fills
// the view): drawing the batches smallest first lets the depth test skip the shading of what they hide.
void Renderer::OrderBatchesSmallFirst(std::vector<const DrawItem*>& items) {
  // Expects items already grouped by BatchLess and moves whole groups, keeping the order inside
  // each. With extents 5 for items 0 to 1 and 1 for items 2 to 4, the new order is 2, 3, 4, 0, 1.
  batchOrder_.clear();
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first + 1;
    // A group counts as large as its largest member, since its members are drawn together.
    float extent = items[first]->extent;
    while (end < items.size() && SameBatch(items[first], items[end])) extent = std::max(extent, items[end++]->extent);
    batchOrder_.push_back({extent, first, end});
    first = end;
  }
  std::stable_sort(batchOrder_.begin(), batchOrder_.end(),
                   [](const BatchRange& a, const BatchRange& b) { return a.extent < b.extent; });
  reordered_.clear();
  for (const BatchRange& r : batchOrder_) {
    reordered_.insert(reordered_.end(), items.begin() + static_cast<std::ptrdiff_t>(r.first),
                      items.begin() + static_cast<std::ptrdiff_t>(r.end));
  }
  items.swap(reordered_);
}

// Draws a list in the order given, one instanced call for each run of items that match in
// SameBatch. PrepareObjectPrograms must have run in this frame, as it picks litProgram_ and sets
// the uniforms of both programs.
void Renderer::DrawBatches(const std::vector<const DrawItem*>& items, bool depthTest, bool depthWrite) {
  if (items.empty()) return;
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);

  // All instances go up in one transfer, in list order, so the item at position n lies at n *
  // sizeof(Instance) and a batch is just a range of the buffer.
  instances_.clear();
  for (const DrawItem* item : items) instances_.push_back(item->instance);
  auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (bytes > instanceCapacity_) {
    // At least doubling keeps reallocations rare as a scene grows: with 1000 bytes held and 1200
    // needed, the buffer becomes 2000.
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

  // -1 matches no real value, so the first batch sets the blend and the program whatever was in
  // use before. Later batches set them only on a change.
  int lastLit = -1;
  int lastBlend = -1;
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first + 1;
    while (end < items.size() && SameBatch(items[first], items[end])) ++end;
    const DrawItem& item = *items[first];

    if (item.blend != lastBlend) {
      SetBlend(item.blend);
      lastBlend = item.blend;
    }
    if (static_cast<int>(item.lit) != lastLit) {
      glUseProgram(item.lit ? litProgram_->id : unlitProgram_.id);
      lastLit = item.lit ? 1 : 0;
    }
    glBindTexture(GL_TEXTURE_2D, item.texture);
    glBindSampler(0, item.pointFilter ? samplerPoint_ : samplerLinear_);
    glBindVertexArray(item.mesh->vao);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(Instance));
    std::size_t base = first * sizeof(Instance);
    // The instance pointers move to the batch's first item, which lets every draw count its
    // instances from 0. Each call records the buffer now bound to GL_ARRAY_BUFFER, so
    // instanceBuffer_ must stay bound throughout the loop; binding a vertex array does not change
    // that.
    for (GLuint row = 0; row < 4; ++row) {
      glVertexAttribPointer(kAttrWorld + row, 4, GL_FLOAT, GL_FALSE, kStride,
                            ByteOffset(base + offsetof(Instance, world) + row * 4 * sizeof(float)));
    }
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, kStride, ByteOffset(base + offsetof(Instance, colour)));
    glVertexAttribPointer(kAttrParams, 4, GL_FLOAT, GL_FALSE, kStride, ByteOffset(base + offsetof(Instance, params)));
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, item.mesh->indexType, nullptr,
                            static_cast<GLsizei>(end - first));
    first = end;
  }
  glBindVertexArray(0);
}

Renderer::ObjectProgram Renderer::BuildObjectProgram(bool lit, int directional, int point, std::string* error) {
  // #version has to come before everything else in a shader, so it is put in front of the #define
  // lines and the shared text.
  std::string vertex = "#version 330 core\n#define LIT " + std::to_string(lit ? 1 : 0) +
                       "\n#define DIRECTIONAL_LIGHTS " + std::to_string(directional) + "\n#define POINT_LIGHTS " +
                       std::to_string(point) + "\n" + kObjectVertexShader;
  ObjectProgram program;
  program.id = LinkProgram(vertex.c_str(), kObjectFragmentShader, error);
  if (program.id == 0) return program;
  // A uniform that the chosen set-up leaves out gets the location -1, which the glUniform calls
  // silently ignore. The unlit program, for instance, has no uAmbient.
  program.viewProj = glGetUniformLocation(program.id, "uViewProj");
  program.texture = glGetUniformLocation(program.id, "uTexture");
  program.ambient = glGetUniformLocation(program.id, "uAmbient");
  program.toLight = glGetUniformLocation(program.id, "uToLight");
  program.directionalColour = glGetUniformLocation(program.id, "uDirectionalColour");
  program.pointPosition = glGetUniformLocation(program.id, "uPointPosition");
  program.pointColour = glGetUniformLocation(program.id, "uPointColour");
  return program;
}

// Gathers the enabled lights into arrays packed by kind, picks the lit program for their counts,
// and loads the frame's uniforms into it and the unlit program.
void Renderer::PrepareObjectPrograms(const engine::Matrix4& viewProj) {
  float toLight[kMaxShaderLights * 3] = {};
  float directionalColour[kMaxShaderLights * 3] = {};
  float pointPosition[kMaxShaderLights * 4] = {};
  float pointColour[kMaxShaderLights * 4] = {};
  int directional = 0;
  int point = 0;
  for (int n = 0; n <= engine::kMaxLights; ++n) {
    const engine::LightState* light = engine::Light(n);
    if (light == nullptr || !light->enabled) continue;
    float colour[4];
    ColourToFloats(light->colour, colour);
    if (light->directional) {
      const engine::Vec3& d = light->direction;
      float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // When the directional slots are full, the loop goes on, because point lights further along
      // have slots of their own.
      if (length <= 0.0f || directional == kMaxShaderLights) continue;  // no direction: lights nothing
      float* t = toLight + directional * 3;
      // The shader wants the direction toward the light, so the light's own direction is reversed
      // and scaled to length 1: (0, -2, 0) becomes (0, 1, 0).
      t[0] = -d.x / length;
      t[1] = -d.y / length;
      t[2] = -d.z / length;
      std::memcpy(directionalColour + directional * 3, colour, 3 * sizeof(float));
      ++directional;
    } else {
      if (point == kMaxShaderLights) continue;
      // The lower limit keeps the division below from dividing by zero for a light with no range.
      float range = std::max(light->range, 1e-3f);
      float* p = pointPosition + point * 4;
      p[0] = light->position.x;
      p[1] = light->position.y;
      p[2] = light->position.z;
      p[3] = range * range;
      float* c = pointColour + point * 4;
      std::memcpy(c, colour, 3 * sizeof(float));
      // Worked out once here instead of per vertex. A range of 30 gives 9 / 900 = 0.01, so the
      // light is at half strength at distance 10, at a tenth at distance 30, and off beyond it.
      c[3] = 9.0f / (range * range);
      ++point;
    }
  }

  // A program per light set-up, built the first time that set-up is seen.
  int key = directional * (kMaxShaderLights + 1) + point;
  auto it = litPrograms_.find(key);
  if (it == litPrograms_.end()) {
    std::string error;
    ObjectProgram built = BuildObjectProgram(true, directional, point, &error);
    if (built.id == 0) built = BuildObjectProgram(true, 0, 0, &error);  // cannot happen with a working driver
    it = litPrograms_.emplace(key, built).first;
  }
  litProgram_ = &it->second;

  float ambient = static_cast<float>(engine::AmbientLightPercent()) / 100.0f;
  glUseProgram(litProgram_->id);
  glUniformMatrix4fv(litProgram_->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform1i(litProgram_->texture, 0);
  glUniform3f(litProgram_->ambient, ambient, ambient, ambient);
  if (directional > 0) {
    glUniform3fv(litProgram_->toLight, directional, toLight);
    glUniform3fv(litProgram_->directionalColour, directional, directionalColour);
  }
  if (point > 0) {
    glUniform4fv(litProgram_->pointPosition, point, pointPosition);
    glUniform4fv(litProgram_->pointColour, point, pointColour);
  }
  // Uniforms belong to one program, so the camera matrix is loaded into each of the two.
  glUseProgram(unlitProgram_.id);
  glUniformMatrix4fv(unlitProgram_.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform1i(unlitProgram_.texture, 0);
}

void Renderer::DrawFrame(int width, int height) {
  glViewport(0, 0, width, height);
  // Clearing the depth buffer obeys the depth mask, and the blended and sprite passes turn writing
  // off, so it is turned on before the clear.
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  CollectItems();
  // Row-vector order: a point goes through the view first, then the projection.
  engine::Matrix4 viewProj = engine::Multiply(engine::CameraViewMatrix(), engine::CameraProjectionMatrix());
  glActiveTexture(GL_TEXTURE0);
  PrepareObjectPrograms(viewProj);
  glEnable(GL_CULL_FACE);

  // Opaque objects grouped by what they share, so each group is one draw call.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem* a, const DrawItem* b) { return BatchLess(a, b); });
  OrderBatchesSmallFirst(opaque_);
  DrawBatches(opaque_, true, true);

  // Blended objects back to front. Within a run of neighbours that all add, or all multiply, the order
  // does not change the result, so such a run is regrouped by mesh and texture to share draw calls.
  std::stable_sort(blended_.begin(), blended_.end(), [](const DrawItem* a, const DrawItem* b) {
    if (a->distance != b->distance) return a->distance > b->distance;
    return a->order < b->order;
  });
  for (std::size_t first = 0; first < blended_.size();) {
    std::size_t end = first + 1;
    std::uint8_t blend = blended_[first]->blend;
    // Alpha blending depends on the order, so such an item forms a run of one and stays in place.
    // For add, add, alpha, add the runs are the first two, the third and the fourth, and nothing
    // moves across the alpha item.
    if (blend != kBlendAlpha) {
      while (end < blended_.size() && blended_[end]->blend == blend) ++end;
      std::stable_sort(blended_.begin() + static_cast<std::ptrdiff_t>(first),
                       blended_.begin() + static_cast<std::ptrdiff_t>(end),
                       [](const DrawItem* a, const DrawItem* b) { return BatchLess(a, b); });
    }
    first = end;
  }
  // Depth is tested but not written: opaque objects in front still hide blended ones, while
  // blended ones do not cut holes in each other.
  DrawBatches(blended_, true, false);

  // Objects drawn on top: no depth test, in creation order.
  std::sort(onTop_.begin(), onTop_.end(), [](const DrawItem* a, const DrawItem* b) { return a->order < b->order; });
  DrawBatches(onTop_, false, false);

  glDisable(GL_CULL_FACE);
  DrawSprites(width, height);
  // A bound sampler overrides a texture's own settings, so it is taken off unit 0 for any drawing
  // that follows.
  glBindSampler(0, 0);
  glDepthMask(GL_TRUE);
}

// Clears the window to black without reading the scene, so the object cache and the frame number
// stay as they were.
void Renderer::DrawEmptyFrame(int width, int height) {
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawSprites(int width, int height) {
  // Builds two lists in step, five floats in spriteData_ and one texture name for each visible
  // sprite, then draws them in the engine's order over the finished scene.
  spriteData_.clear();
  std::vector<GLuint>& textures = spriteTextures_;
  textures.clear();
  for (int number : engine::SpritesInDrawOrder()) {
    const engine::SpriteState* s = engine::Sprite(number);
    // A sprite with no alpha is left out, and alpha above 255 is cut to 255 further down, so the
    // shader gets a value above 0 and up to 1.
    if (s == nullptr || s->alpha <= 0) continue;
    const engine::ImageState* img = engine::Image(s->image);
    if (img == nullptr) continue;
    float scale = s->scalePercent / 100.0f;
    spriteData_.push_back(static_cast<float>(s->x));
    spriteData_.push_back(static_cast<float>(s->y));
    // The size comes from the image and the scale: an image 64 pixels wide at 50 percent covers 32
    // pixels of the window.
    spriteData_.push_back(static_cast<float>(img->width) * scale);
    spriteData_.push_back(static_cast<float>(img->height) * scale);
    spriteData_.push_back(static_cast<float>(std::min(s->alpha, 255)) / 255.0f);
    textures.push_back(TextureFor(s->image));
  }
  if (textures.empty()) return;

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(spriteProgram_);
  glUniform2f(spriteUniforms_.screen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(spriteUniforms_.texture, 0);
  glBindSampler(0, samplerSprite_);
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
  auto bytes = static_cast<GLsizeiptr>(spriteData_.size() * sizeof(float));
  if (bytes > spriteCapacity_) {
    spriteCapacity_ = std::max(bytes, spriteCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, spriteCapacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, spriteData_.data());
  constexpr auto kStride = static_cast<GLsizei>(kSpriteFloats * sizeof(float));
  for (std::size_t first = 0; first < textures.size();) {
    // Only neighbours with the same texture are joined, since regrouping would change which sprite
    // covers which. Textures A, A, B, A take three draws.
    std::size_t end = first + 1;
    while (end < textures.size() && textures[end] == textures[first]) ++end;
    // A run that starts at sprite 2 begins at 2 * 5 * 4 = 40 bytes, and its alpha follows four
    // floats later, at byte 56.
    std::size_t base = first * kSpriteFloats * sizeof(float);
    glVertexAttribPointer(kAttrRect, 4, GL_FLOAT, GL_FALSE, kStride, ByteOffset(base));
    glVertexAttribPointer(kAttrAlpha, 1, GL_FLOAT, GL_FALSE, kStride, ByteOffset(base + 4 * sizeof(float)));
    glBindTexture(GL_TEXTURE_2D, textures[first]);
    // Four vertices with no vertex data: the shader makes the corners from the numbers 0 to 3, as
    // top left, top right, bottom left and bottom right, which is the order a strip needs for a
    // rectangle.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - first));
    first = end;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace engine_sdl
