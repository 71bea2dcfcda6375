// renderer.h -- draws the engine core's scene and sprites with OpenGL 3.3 (internal to engine/sdl/)
#pragma once

#include "engine/scene.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine_sdl {

class Renderer {
 public:
  // Needs the GL context current; false (and *error) when a shader does not build.
  bool Init(std::string* error);
  void Shutdown();

  // Clears the frame, draws the 3D scene and then the sprites into the back buffer.
  void DrawFrame(int width, int height);
  void DrawEmptyFrame(int width, int height);

  void ImageChanged(int image);  // uploads the image's pixels again
  void ImageDeleted(int image);  // frees its texture

 private:
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;
    float radius = 0.0f;  // farthest vertex from the model's origin
    int users = 0;
  };
  struct ObjectCache {
    std::uint64_t meshVersion = 0;
    std::uint64_t contentHash = 0;
    GpuMesh* mesh = nullptr;
    std::uint64_t seenFrame = 0;
  };
  struct Texture {
    GLuint name = 0;
    std::uint64_t version = 0;
  };
  // One object's part of an instanced draw.
  struct Instance {
    float world[16];
    float colour[4];  // the flat colour, when params[3] is 1
    float params[4];  // u scroll, v scroll, brightness factor, flat colour flag
  };
  struct DrawItem {
    GpuMesh* mesh;
    GLuint texture;
    std::uint8_t blend;  // 0 opaque, 1 modulate 2x, 2 additive, 3 alpha
    bool lit;
    bool pointFilter;
    bool onTop;
    float distance;       // squared, from the camera
    float extent;         // bounding radius in the world
    std::uint32_t order;  // object number: stable order among equals
    Instance instance;
  };

  GpuMesh* MeshFor(int object, const engine::ObjectState& state);
  void ReleaseMesh(std::uint64_t hash);
  GLuint TextureFor(int image);
  void CollectItems();
  void OrderBatchesSmallFirst(std::vector<const DrawItem*>& items);
  void DrawBatches(const std::vector<const DrawItem*>& items, bool depthTest, bool depthWrite);
  void DrawSprites(int width, int height);
  struct ObjectProgram {
    GLuint id = 0;
    GLint viewProj = -1, texture = -1, ambient = -1, toLight = -1, directionalColour = -1, pointPosition = -1,
          pointColour = -1;
  };
  static ObjectProgram BuildObjectProgram(bool lit, int directional, int point, std::string* error);
  // Picks the lit program for the lights enabled now and gives both object programs this frame's uniforms.
  void PrepareObjectPrograms(const engine::Matrix4& viewProj);

  ObjectProgram unlitProgram_;
  std::map<int, ObjectProgram> litPrograms_;  // by light set-up: directional count * 9 + point count
  const ObjectProgram* litProgram_ = nullptr;
  GLuint spriteProgram_ = 0;
  GLuint instanceBuffer_ = 0;
  GLsizeiptr instanceCapacity_ = 0;
  GLuint spriteVao_ = 0;
  GLuint spriteBuffer_ = 0;
  GLsizeiptr spriteCapacity_ = 0;
  GLuint samplerLinear_ = 0;
  GLuint samplerPoint_ = 0;
  GLuint samplerSprite_ = 0;
  GLuint whiteTexture_ = 0;

  struct {
    GLint screen, texture;
  } spriteUniforms_{};

  std::unordered_map<std::uint64_t, GpuMesh> meshes_;  // by content hash: shared by identical meshes
  std::vector<ObjectCache> objectCache_;               // by object number
  std::vector<int> cachedObjects_;                     // numbers with a cache entry
  std::vector<Texture> textures_;                      // by image number
  std::uint64_t frame_ = 0;

  // Reused from frame to frame, so drawing allocates nothing once the scene has been seen.
  std::vector<DrawItem> items_;
  std::vector<const DrawItem*> opaque_;
  struct BatchRange {
    float extent;
    std::size_t first, end;
  };
  std::vector<BatchRange> batchOrder_;
  std::vector<const DrawItem*> reordered_;
  std::vector<const DrawItem*> blended_;
  std::vector<const DrawItem*> onTop_;
  std::vector<const DrawItem*> run_;
  std::vector<Instance> instances_;
  std::vector<float> spriteData_;
  std::vector<GLuint> spriteTextures_;
};

}  // namespace engine_sdl
