// resources.cpp -- memory blocks, meshes, images and sprites
#include "engine/core.h"
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using engine::core::Exists;
using engine::core::Find;
using engine::core::FreeFor;
using engine::core::SetError;
using engine::core::State;

namespace {

// Direct3D flexible vertex format of a block mesh: position, normal, diffuse colour, one texture pair.
constexpr std::uint32_t kBlockMeshFormat = 0x152;
// Twelve bytes of position, twelve of normal, four of colour and eight for the texture pair make
// 36, the layout that CreateMeshFromMemoryBlock reads field by field.
constexpr std::uint32_t kBlockMeshVertexBytes = 36;
// Three dwords: format, stride and vertex count for a mesh, or width, height and depth for an
// image.
constexpr std::size_t kBlockHeaderBytes = 12;
constexpr int kLargestBlockBytes = 1 << 28;
constexpr std::uint32_t kLargestImageSide = 8192;  // pixels; keeps width x height x 4 well inside memory

// Puts four bytes together lowest first, so 52 01 00 00 (hex) reads as 0x152 on any machine.
// Offsets are not checked here: the caller must have made sure that offset + 4 lies within the
// block.
std::uint32_t ReadDword(const std::vector<std::uint8_t>& b, std::size_t offset) {
  return static_cast<std::uint32_t>(b[offset]) | static_cast<std::uint32_t>(b[offset + 1]) << 8 |
         static_cast<std::uint32_t>(b[offset + 2]) << 16 | static_cast<std::uint32_t>(b[offset + 3]) << 24;
}

float ReadFloat(const std::vector<std::uint8_t>& b, std::size_t offset) {
  std::uint32_t bits = ReadDword(b, offset);
  float f = 0.0f;
  // Copying the bits keeps the exact float without reading an integer through a float pointer,
  // which the language leaves undefined.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A store of four bytes at offset, refused when any of them lies outside the block.
std::vector<std::uint8_t>* BlockForStore(int block, int byteOffset) {
  auto* b = Find(State().blocks, block);
  if (!b) return nullptr;
  // The sign test must come first: an offset of -2 cast to size_t and increased by 4 wraps round
  // to 2 and would pass the size test. In a 16-byte block the last offset accepted is 12; offsets
  // need not be multiples of 4.
  if (byteOffset < 0 || static_cast<std::size_t>(byteOffset) + 4 > b->size()) {
    SetError(engine::kErrorBadArgument);
    return nullptr;
  }
  return b;
}

// The inverse of ReadDword, lowest byte first, so what the write functions store is what the mesh
// and image builders read back.
void StoreDword(std::vector<std::uint8_t>& b, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Both ways of making an image end here. The version is stamped while img still owns the image,
// and the backend is told only once the table holds it, so it can look the number up.
void PutImage(int image, std::unique_ptr<engine::ImageState> img) {
  img->version = State().nextVersion++;
  State().images.Put(image, std::move(img));
  State().backend->ImageCreated(image);
}

}  // namespace

namespace engine {

const Mesh* MeshData(int mesh) { return core::State().meshes.Get(mesh); }
const ImageState* Image(int image) { return core::State().images.Get(image); }
const SpriteState* Sprite(int sprite) { return core::State().sprites.Get(sprite); }

// Sorts small copies of the keys, leaving the table untouched. Sprites created in the order A, B,
// C with priorities 5, 0, 0 come out as B, C, A, so A is drawn last, over the others.
std::vector<int> SpritesInDrawOrder() {
  struct Key {
    int priority;
    std::uint64_t creationOrder;
    int sprite;
  };
  auto& sprites = core::State().sprites;
  std::vector<Key> keys;
  keys.reserve(sprites.Live().size());
  for (int n : sprites.Live())
    if (const SpriteState* s = sprites.Get(n)) keys.push_back({s->priority, s->creationOrder, n});
  // std::sort does not keep equal elements in order, so the creation number has to settle ties;
  // without it, sprites of equal priority could swap places between frames.
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.creationOrder < b.creationOrder;
  });
  std::vector<int> order;
  order.reserve(keys.size());
  for (const Key& k : keys) order.push_back(k.sprite);
  return order;
}

}  // namespace engine

// ---- Memory blocks ---------------------------------------------------------------------------------------

void CreateMemoryBlock(int block, int sizeInBytes) {
  if (!FreeFor(State().blocks, block)) return;
  // Checked while the size is still signed, since a negative one cast to size_t would ask for an
  // enormous block.
  if (sizeInBytes <= 0 || sizeInBytes > kLargestBlockBytes) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  State().blocks.Put(block, std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(sizeInBytes), 0));
}

void WriteMemoryBlockDword(int block, int byteOffset, unsigned int value) {
  if (auto* b = BlockForStore(block, byteOffset)) StoreDword(*b, static_cast<std::size_t>(byteOffset), value);
}

void WriteMemoryBlockFloat(int block, int byteOffset, float value) {
  std::uint32_t bits = 0;
  // The float travels as its bit pattern: 1.0f becomes 0x3F800000 and is stored as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  if (auto* b = BlockForStore(block, byteOffset)) StoreDword(*b, static_cast<std::size_t>(byteOffset), bits);
}

void DeleteMemoryBlock(int block) {
  if (Find(State().blocks, block)) State().blocks.Erase(block);
}

int MemoryBlockExists(int block) { return Exists(State().blocks, block); }

// ---- Meshes --------------------------------------------------------------------------------------------

void CreateMeshFromMemoryBlock(int mesh, int block) {
  auto* b = Find(State().blocks, block);
  if (!b || !FreeFor(State().meshes, mesh)) return;
  // Must precede the header reads and the subtraction below, which is unsigned and would wrap for
  // a block shorter than its header.
  if (b->size() < kBlockHeaderBytes) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  std::uint32_t format = ReadDword(*b, 0), stride = ReadDword(*b, 4), count = ReadDword(*b, 8);
  // Counts the whole vertices that fit: a 120-byte block leaves 108 bytes after the header, room
  // for 3. Dividing here, instead of multiplying the count found in the block, means a huge count
  // cannot overflow its way past the test.
  std::size_t available = (b->size() - kBlockHeaderBytes) / kBlockMeshVertexBytes;
  if (format != kBlockMeshFormat || stride != kBlockMeshVertexBytes || count < 3 || count > available) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  auto m = std::make_unique<engine::Mesh>();
  m->vertices.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    // Vertex 2 starts at 12 + 2 * 36 = 84.
    std::size_t at = kBlockHeaderBytes + k * kBlockMeshVertexBytes;
    engine::Vertex& v = m->vertices[k];
    v.position = {ReadFloat(*b, at), ReadFloat(*b, at + 4), ReadFloat(*b, at + 8)};
    v.normal = {ReadFloat(*b, at + 12), ReadFloat(*b, at + 16), ReadFloat(*b, at + 20)};
    // In the block the colour comes before the texture pair, while Vertex declares it after, so
    // the fields are read one at a time instead of copied as a whole.
    v.colour = ReadDword(*b, at + 24);
    v.u = ReadFloat(*b, at + 28);
    v.v = ReadFloat(*b, at + 32);
  }
  // A triangle list: a trailing vertex or two that make no whole triangle are kept but not drawn.
  for (std::uint32_t i = 0; i < count / 3 * 3; ++i) m->indices.push_back(i);
  State().meshes.Put(mesh, std::move(m));
}

void DeleteMesh(int mesh) {
  if (Find(State().meshes, mesh)) State().meshes.Erase(mesh);
}

int MeshExists(int mesh) { return Exists(State().meshes, mesh); }

// ---- Images --------------------------------------------------------------------------------------------

void CreateImageFromMemoryBlock(int image, int block) {
  auto* b = Find(State().blocks, block);
  if (!b || !FreeFor(State().images, image)) return;
  if (b->size() < kBlockHeaderBytes) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  std::uint32_t width = ReadDword(*b, 0), height = ReadDword(*b, 4), depth = ReadDword(*b, 8);
  // The sides are limited before they are multiplied, and the pixel count is compared in units of
  // four bytes. A 2 x 2 image needs at least 12 + 16 = 28 bytes; surplus bytes are ignored.
  if (depth != 32 || width == 0 || height == 0 || width > kLargestImageSide || height > kLargestImageSide ||
      (b->size() - kBlockHeaderBytes) / 4 < static_cast<std::size_t>(width) * height) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  auto img = std::make_unique<engine::ImageState>();
  img->width = static_cast<int>(width);
  img->height = static_cast<int>(height);
  std::size_t pixels = static_cast<std::size_t>(width) * height;
  img->rgba.resize(pixels * 4);
  for (std::size_t p = 0; p < pixels; ++p) {
    // Each dword is 0xAARRGGBB, while rgba wants red first and alpha last: 0x80FF4020 becomes FF
    // 40 20 80.
    std::uint32_t argb = ReadDword(*b, kBlockHeaderBytes + 4 * p);
    img->rgba[4 * p + 0] = static_cast<std::uint8_t>(argb >> 16);
    img->rgba[4 * p + 1] = static_cast<std::uint8_t>(argb >> 8);
    img->rgba[4 * p + 2] = static_cast<std::uint8_t>(argb);
    img->rgba[4 * p + 3] = static_cast<std::uint8_t>(argb >> 24);
  }
  PutImage(image, std::move(img));
}

void LoadImageFile(const std::string& fileName, int image) {
  // A taken or invalid number is turned away before the disk is touched.
  if (!FreeFor(State().images, image)) return;
  std::string path = engine::core::ResolvePath(fileName);
  std::vector<std::uint8_t> data;
  auto img = std::make_unique<engine::ImageState>();
  std::string why;
  // Decoding runs only if the read succeeded, and why carries the reason from whichever step
  // failed. The half-built image is then dropped and the number stays free.
  if (!engine::core::ReadWholeFile(path, data, why) || !engine::core::DecodePng(data, *img, why)) {
    engine::core::LoadFailed(path, why);
    return;
  }
  PutImage(image, std::move(img));
}

void DeleteImage(int image) {
  // The backend hears only of images that existed. Sprites showing this one are left in place,
  // still holding its number.
  if (!Find(State().images, image)) return;
  State().images.Erase(image);
  State().backend->ImageDeleted(image);
}

int ImageExists(int image) { return Exists(State().images, image); }

// ---- Sprites -------------------------------------------------------------------------------------------

void PlaceSprite(int sprite, int x, int y, int image) {
  auto& sprites = State().sprites;
  // The range is tested separately because an unused number is no error here: it means a new
  // sprite.
  if (!sprites.InRange(sprite)) {
    SetError(engine::kErrorNumberOutOfRange);
    return;
  }
  // Comes before the sprite is created or changed, so a refused call leaves everything as it was.
  if (!Find(State().images, image)) return;  // no sprite shows a missing image
  engine::SpriteState* s = sprites.Get(sprite);
  if (!s) {
    s = &sprites.Put(sprite, std::make_unique<engine::SpriteState>());
    // Given once, at creation. Placing the sprite again changes position and image but keeps its
    // scale, alpha, priority and turn among equal priorities.
    s->creationOrder = State().nextSpriteOrder++;
  }
  s->x = x;
  s->y = y;
  s->image = image;
}

void SetSpriteScale(int sprite, float percent) {
  if (auto* s = Find(State().sprites, sprite)) s->scalePercent = percent;
}

void SetSpriteAlpha(int sprite, int alpha) {
  // Values outside the range are pulled to its ends: 300 becomes 255 and -5 becomes 0.
  if (auto* s = Find(State().sprites, sprite)) s->alpha = std::clamp(alpha, 0, 255);
}

void SetSpritePriority(int sprite, int priority) {
  if (auto* s = Find(State().sprites, sprite)) s->priority = priority;
}

namespace {

// The drawn size: the image's size times the sprite's scale, 0 when its image is gone.
int SpriteSize(int sprite, bool width) {
  auto* s = Find(State().sprites, sprite);
  // -1 tells a missing sprite from one whose image was deleted, which measures 0.
  if (!s) return -1;
  const engine::ImageState* img = State().images.Get(s->image);
  if (!img) return 0;
  // A 33-pixel side at 50 percent gives 16.5, and the conversion below drops the fraction to
  // return 16. A negative scale gives a negative size.
  float size = static_cast<float>(width ? img->width : img->height) * s->scalePercent / 100.0f;
  constexpr float kLargestSize = 1.0e9f;  // keeps the conversion to int defined for any scale
  // Must come before the clamp, which lets NaN through, and converting NaN to int is undefined.
  if (std::isnan(size)) return 0;
  return static_cast<int>(std::clamp(size, -kLargestSize, kLargestSize));
}

}  // namespace

int GetSpriteWidth(int sprite) { return SpriteSize(sprite, true); }
int GetSpriteHeight(int sprite) { return SpriteSize(sprite, false); }

void DeleteSprite(int sprite) {
  if (Find(State().sprites, sprite)) State().sprites.Erase(sprite);
}

int SpriteExists(int sprite) { return Exists(State().sprites, sprite); }
