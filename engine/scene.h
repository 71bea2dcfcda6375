// scene.h -- read-only view of the engine core's state, for renderers and tests
//
// The core keeps every resource in a flat table indexed by its number. These functions answer what the
// core holds right now; a pointer stays valid until the resource is changed or deleted (or the engine is
// reset), so read it and let it go within one frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// ---- Limits (highest number managed per kind; 0 is never valid) -------------------------------------------
constexpr int kMaxObjects = 65535;
constexpr int kMaxMeshes = 65535;
constexpr int kMaxMemoryBlocks = 257;
constexpr int kMaxImages = 65535;
constexpr int kMaxSprites = 65535;
constexpr int kMaxSounds = 65535;
constexpr int kMaxMusic = 65535;
constexpr int kMaxLights = 255;
constexpr int kMaxFileSlots = 32;
constexpr int kMaxLineBytes = 4096;  // longer text-file lines are cut to this many bytes

// ---- Error codes (EngineLastError) -------------------------------------------------------------------------
enum ErrorCode : int {
  kErrorNone = 0,
  kErrorNumberOutOfRange = 1,  // 0, negative or above the kind's limit
  kErrorNotFound = 2,          // nothing exists under that number
  kErrorAlreadyExists = 3,     // a create on a number that is taken
  kErrorBadArgument = 4,       // a size, mode or offset the operation cannot use
  kErrorLoadFailed = 5,        // missing, empty or malformed file
  kErrorFileSlot = 6,          // slot closed, already open, or the file cannot be opened that way
};

// ---- Maths types -------------------------------------------------------------------------------------------
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Row-vector convention as Direct3D: p' = p * M, translation in m[3][0..2], left-handed, +y up.
struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Matrix4 Multiply(const Matrix4& a, const Matrix4& b);   // a then b (row vectors: p * a * b)
Vec3 TransformPoint(const Vec3& p, const Matrix4& m);   // w = 1
Vec3 TransformNormal(const Vec3& n, const Matrix4& m);  // w = 0, no renormalising

// ---- Meshes --------------------------------------------------------------------------------------------------
struct Vertex {
  Vec3 position;
  Vec3 normal;
  float u = 0.0f;
  float v = 0.0f;
  std::uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB diffuse (a model's material colour lands here)
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list, three per triangle
  std::string textureFile;             // a model's own texture file name as written in it, "" when none
};

// ---- Objects -------------------------------------------------------------------------------------------------
// Drawn colour: a flat colour (hasColour) replaces texture and vertex colours; otherwise the image, when
// set, modulated by the vertex colours; otherwise the vertex colours alone. Front faces run clockwise when
// seen from the front, as Direct3D culls by default.
struct ObjectState {
  Mesh mesh;
  std::uint64_t meshVersion = 0;  // changes whenever the mesh is replaced (renderer re-uploads)

  Vec3 limbOffset;                   // moves the mesh before all else
  Vec3 scalePercent{100, 100, 100};  // per axis
  Matrix4 pivot;                     // baked rotation
  Vec3 anglesDegrees;                // about x, then y, then z
  Matrix4 rotation;                  // the angles' rotation with every roll applied on top
  Vec3 position;

  bool hasColour = false;    // flat colour replaces the texture
  std::uint32_t colour = 0;  // 0xAARRGGBB
  int image = 0;             // texture image number, 0 when none; may name a deleted image
  float uvScrollU = 0.0f;    // cumulative, never wrapped
  float uvScrollV = 0.0f;
  bool hidden = false;
  int blendMode = 0;              // 0 none, 1 modulate-2x, 2 additive
  int alphaMode = 0;              // 1: blended by the texture's alpha
  float brightnessPercent = 100;  // 100 unchanged
  bool lighting = true;
  int textureFilter = 1;   // 0 point, otherwise linear
  bool drawOnTop = false;  // no depth test, drawn last
};

const ObjectState* Object(int object);  // nullptr when none
Matrix4 ObjectWorldMatrix(int object);  // limb offset, scale, pivot, angles, position; identity when none
Matrix4 ObjectWorldMatrix(const ObjectState& object);
std::vector<int> ObjectNumbers();  // every existing object, ascending

const Mesh* MeshData(int mesh);  // nullptr when none

// ---- Images and sprites ----------------------------------------------------------------------------------------
struct ImageState {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, R G B A per pixel
  std::uint64_t version = 0;       // changes whenever the pixels are replaced
};

const ImageState* Image(int image);  // nullptr when none

struct SpriteState {
  int image = 0;
  int x = 0;  // top-left, pixels
  int y = 0;
  float scalePercent = 100;
  int alpha = 255;  // 0 invisible .. 255 opaque
  int priority = 0;
  std::uint64_t creationOrder = 0;
};

const SpriteState* Sprite(int sprite);  // nullptr when none
std::vector<int> SpritesInDrawOrder();  // ascending priority, equal priorities in creation order

// ---- Lights and camera -----------------------------------------------------------------------------------------
struct LightState {
  bool enabled = true;
  bool directional = false;
  Vec3 position;
  Vec3 direction{0, 0, 1};
  float range = 1000.0f;
  std::uint32_t colour = 0xFFFFFFFFu;
};

const LightState* Light(int light);  // nullptr when none; light 0 is the default directional light
int AmbientLightPercent();

struct CameraState {
  Vec3 position;
  Vec3 forward{0, 0, 1};  // unit view direction; AimCameraAt turns it toward a point
  bool autoCamera = true;
  float fovYDegrees = 60.0f;
  float nearZ = 0.1f;
  float farZ = 300.0f;
  float aspect = 4.0f / 3.0f;
};

const CameraState& Camera();
Matrix4 CameraViewMatrix();        // left-handed look-at, no roll
Matrix4 CameraProjectionMatrix();  // left-handed perspective, depth 0..1 as Direct3D

// ---- Sound and music --------------------------------------------------------------------------------------------
struct SoundState {
  std::string path;                // resolved file name
  std::vector<std::uint8_t> data;  // the whole file as loaded
  int lengthMs = 0;
  bool playing = false;  // started and not yet run out on the engine clock
  int startedAtMs = 0;
  int startCount = 0;  // how often it was started
};

struct MusicState {
  std::string path;
  std::vector<std::uint8_t> data;
  int lengthMs = 0;
  bool playing = false;
  bool looped = false;
  int startedAtMs = 0;
  int positionMs = 0;  // where a stopped piece resumes (0 after StopMusic)
  int startCount = 0;
};

const SoundState* Sound(int sound);  // nullptr when none; playing is brought up to date by the clock
const MusicState* Music(int music);

// ---- Display -------------------------------------------------------------------------------------------------
struct DisplayState {
  bool open = false;
  int width = 1024;
  int height = 768;
  int depth = 32;
  int windowX = 0;
  int windowY = 0;
  bool cursorHidden = false;
  int pointerX = 0;
  int pointerY = 0;
  bool manualRefresh = false;
  int frameRateLimit = 0;
  bool closeRequested = false;
};

const DisplayState& Display();

}  // namespace engine
