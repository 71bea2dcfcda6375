// objects.cpp -- 3D objects: creation from models, shapes and meshes, transforms and render state
#include "engine/core.h"
#include "engine/engine.h"

#include <cmath>

using engine::Mesh;
using engine::ObjectState;
using engine::Vec3;
using engine::Vertex;
using engine::core::SetError;
using engine::core::State;

namespace {

// Keeps the table of numbered 3D objects and carries out the calls that create, copy, move, turn
// and restyle them. Creation first checks that the number is free, then builds a whole mesh, and
// only then stores it through PutObject. Later calls look the object up by number and do nothing,
// or answer 0, when there is none. Orientation is held twice, as a rotation matrix and as angles,
// and a call that changes one must bring the other into line. ObjectWorldMatrix combines the
// stored transform parts when asked, so setters need no update step.
ObjectState* ObjectFor(int object) { return engine::core::Find(State().objects, object); }
bool FreeForNewObject(int object) { return engine::core::FreeFor(State().objects, object); }

void PutObject(int object, Mesh mesh) {
  auto o = std::make_unique<ObjectState>();
  o->mesh = std::move(mesh);
  // Each stored mesh takes the next version number, so a new object under a reused number can be
  // told from the one it replaced.
  o->meshVersion = State().nextVersion++;
  State().objects.Put(object, std::move(o));
}

Vertex MakeVertex(Vec3 p, Vec3 n, float u, float v) {
  Vertex vx;
  vx.position = p;
  vx.normal = n;
  vx.u = u;
  vx.v = v;
  return vx;
}

// Appends a quad of four corners given clockwise as seen from the side its normal faces.
void AddQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Indices count from the start of the whole mesh, so they are shifted past earlier quads: the
  // second quad of a box has base 4 and adds 4, 5, 6, 4, 6, 7.
  auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(MakeVertex(a, n, 0, 0));
  mesh.vertices.push_back(MakeVertex(b, n, 1, 0));
  mesh.vertices.push_back(MakeVertex(c, n, 1, 1));
  mesh.vertices.push_back(MakeVertex(d, n, 0, 1));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

void UpdateAnglesFromRotation(ObjectState& o) { o.anglesDegrees = engine::core::EulerAngles(o.rotation); }

// Rounding in a long run of products slowly shrinks and skews a rotation; rebuilding its rows as an
// orthonormal set after every roll keeps an object that spins for hours rigid.
void Orthonormalise(engine::Matrix4& r) {
  auto row = [&r](int i) { return Vec3{r.m[i][0], r.m[i][1], r.m[i][2]}; };
  auto unit = [](Vec3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? Vec3{v.x / len, v.y / len, v.z / len} : v;
  };
  // Row 2 keeps its direction, and the other two rows are fitted to it.
  Vec3 z = unit(row(2));
  Vec3 x = row(0);
  float d = x.x * z.x + x.y * z.y + x.z * z.z;
  // Takes away the part of x that lies along z. With z = (0, 0, 1) and x = (1, 0, 0.1), d is 0.1
  // and x becomes (1, 0, 0).
  x = unit({x.x - d * z.x, x.y - d * z.y, x.z - d * z.z});
  // The old row 1 is dropped: z cross x is already perpendicular to both and of unit length, and
  // this order keeps the set from turning into a mirror image.
  Vec3 y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
  const Vec3 rows[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = rows[i].x;
    r.m[i][1] = rows[i].y;
    r.m[i][2] = rows[i].z;
  }
}

}  // namespace

namespace engine {

const ObjectState* Object(int object) { return core::State().objects.Get(object); }
std::vector<int> ObjectNumbers() { return core::State().objects.Ascending(); }

}  // namespace engine

void LoadObjectFile(const std::string& fileName, int object) {
  if (!FreeForNewObject(object)) return;
  std::string path = engine::core::ResolvePath(fileName);
  std::vector<std::uint8_t> data;
  Mesh mesh;
  std::string why;
  // Decoding runs only if the read succeeded, so the reason in why comes from the step that
  // failed. No object is stored on failure, and the number stays free.
  if (!engine::core::ReadWholeFile(path, data, why) || !engine::core::DecodeModelX(data, mesh, why)) {
    engine::core::LoadFailed(path, why);
    return;
  }
  PutObject(object, std::move(mesh));
}

void CopyObject(int newObject, int sourceObject) {
  const ObjectState* src = ObjectFor(sourceObject);
  if (!src || !FreeForNewObject(newObject)) return;
  // Copies the whole state first, so whatever isn't reset below carries over, including pivot,
  // limb offset, colour or image, and texture scroll.
  auto copy = std::make_unique<ObjectState>(*src);
  // A copy keeps the shape and look of its source but stands fresh at the origin, visible.
  copy->position = {};
  copy->scalePercent = {100, 100, 100};
  copy->anglesDegrees = {};
  // The pivot isn't reset, so a turn baked into the source still shows in the copy.
  copy->rotation = engine::Matrix4{};
  copy->hidden = false;
  copy->meshVersion = State().nextVersion++;
  State().objects.Put(newObject, std::move(copy));
}

// The box is centred on its origin. Faces share no vertices, 24 in all with 36 indices, because
// each corner needs a different normal and texture position on each of its three faces.
void CreateBoxObject(int object, float width, float height, float depth) {
  if (!FreeForNewObject(object)) return;
  float x = width / 2, y = height / 2, z = depth / 2;
  Mesh m;
  AddQuad(m, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {-x, -y, -z}, {0, 0, -1});  // front (-z)
  AddQuad(m, {x, y, z}, {-x, y, z}, {-x, -y, z}, {x, -y, z}, {0, 0, 1});       // back (+z)
  AddQuad(m, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-x, -y, z}, {-1, 0, 0});  // left (-x)
  AddQuad(m, {x, y, -z}, {x, y, z}, {x, -y, z}, {x, -y, -z}, {1, 0, 0});       // right (+x)
  AddQuad(m, {-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});       // top (+y)
  AddQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});  // bottom (-y)
  PutObject(object, std::move(m));
}

// The plane stands upright in x and y, centred on the origin, with its normal toward -z.
void CreatePlaneObject(int object, float width, float height) {
  if (!FreeForNewObject(object)) return;
  float x = width / 2, y = height / 2;
  Mesh m;
  AddQuad(m, {-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}, {0, 0, -1});
  PutObject(object, std::move(m));
}

void CreateTriangleObject(int object, float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                          float z3) {
  if (!FreeForNewObject(object)) return;
  Vec3 a{x1, y1, z1}, b{x2, y2, z2}, c{x3, y3, z3};
  Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
  // Left-handed: e1 x e2 of a triangle that runs clockwise as seen points toward the viewer.
  Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  // The corners (0, 0, 0), (0, 1, 0), (1, 0, 0) give the normal (0, 0, -1). Corners on one line
  // give length 0, and the normal then stays zero instead of being divided.
  float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len > 0) n = {n.x / len, n.y / len, n.z / len};
  Mesh m;
  m.vertices = {MakeVertex(a, n, 0, 0), MakeVertex(b, n, 1, 0), MakeVertex(c, n, 0, 1)};
  m.indices = {0, 1, 2};
  PutObject(object, std::move(m));
}

void CreateObjectFromMesh(int object, int mesh, int /*textureFlag*/) {
  const Mesh* source = engine::core::Find(State().meshes, mesh);
  if (!source || !FreeForNewObject(object)) return;
  // Passing by value copies the mesh, so later changes to the source mesh, or its removal, don't
  // reach the object.
  PutObject(object, *source);
}

void Delete3DObject(int object) {
  if (ObjectFor(object)) State().objects.Erase(object);
}

int ObjectExists(int object) { return engine::core::Exists(State().objects, object); }

void SetObjectPosition(int object, float x, float y, float z) {
  if (auto* o = ObjectFor(object)) o->position = {x, y, z};
}

// A missing object answers 0, the same as one standing at 0; ObjectExists tells them apart.
float GetObjectPositionX(int object) {
  auto* o = ObjectFor(object);
  return o ? o->position.x : 0.0f;
}

float GetObjectPositionY(int object) {
  auto* o = ObjectFor(object);
  return o ? o->position.y : 0.0f;
}

float GetObjectPositionZ(int object) {
  auto* o = ObjectFor(object);
  return o ? o->position.z : 0.0f;
}

void SetObjectScale(int object, float xPercent, float yPercent, float zPercent) {
  if (auto* o = ObjectFor(object)) o->scalePercent = {xPercent, yPercent, zPercent};
}

void SetObjectAngles(int object, float xDegrees, float yDegrees, float zDegrees) {
  if (auto* o = ObjectFor(object)) {
    o->anglesDegrees = {xDegrees, yDegrees, zDegrees};
    // The angles are kept as given, so 450 stays 450 although the rotation is that of 90.
    o->rotation = engine::core::EulerRotation(o->anglesDegrees);
  }
}

void TurnObjectToward(int object, float x, float y, float z) {
  auto* o = ObjectFor(object);
  if (!o) return;
  Vec3 d{x - o->position.x, y - o->position.y, z - o->position.z};
  // Horizontal distance, never negative, which keeps the pitch below within -90 to 90.
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat <= 0.0f && d.y == 0.0f) return;  // the point is the object's own position
  constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
  // +z after the turn about x then y is (cos ax sin ay, -sin ax, cos ax cos ay).
  float ax = std::atan2(-d.y, flat) * kRadToDeg;
  // Yaw is measured from +z toward +x: from the origin, a target at (10, 0, 0) gives 90 and one at
  // (3, 0, 3) gives 45. Straight above, atan2(0, 0) gives 0 and the pitch is -90. Any earlier roll
  // is lost, as z is set to 0.
  float ay = std::atan2(d.x, d.z) * kRadToDeg;
  o->anglesDegrees = {ax, ay, 0.0f};
  o->rotation = engine::core::EulerRotation(o->anglesDegrees);
}

void BakeObjectRotation(int object) {
  if (auto* o = ObjectFor(object)) {
    // The world matrix applies pivot and then rotation, so moving their product into the pivot
    // leaves the object looking the same. Later angles start from this pose, and repeated bakes
    // add up.
    o->pivot = engine::Multiply(o->pivot, o->rotation);
    o->rotation = engine::Matrix4{};
    o->anglesDegrees = {};
  }
}

void RollObjectByAngle(int object, float degrees) {
  if (auto* o = ObjectFor(object)) {
    // A turn about the object's own z comes before its orientation in row-vector order.
    o->rotation = engine::Multiply(engine::core::RotationZ(degrees), o->rotation);
    // This must come before the angles are read, because EulerAngles expects a pure rotation.
    Orthonormalise(o->rotation);
    UpdateAnglesFromRotation(*o);
  }
}

void RollObjectByNegativeAngle(int object, float degrees) { RollObjectByAngle(object, -degrees); }

void SetLimbOffset(int object, int limb, float x, float y, float z) {
  auto* o = ObjectFor(object);
  if (!o) return;
  if (limb != 0) {  // the engine's objects have one limb, the root frame
    SetError(engine::kErrorBadArgument);
    return;
  }
  // The offset is applied before scale and rotation, so it moves the mesh away from the point it
  // turns about: offset (10, 0, 0) with a y angle of 90 lands at (0, 0, -10).
  o->limbOffset = {x, y, z};
}

void HideObject(int object) {
  if (auto* o = ObjectFor(object)) o->hidden = true;
}

void ShowObject(int object) {
  if (auto* o = ObjectFor(object)) o->hidden = false;
}

void SetObjectColour(int object, unsigned int colour) {
  if (auto* o = ObjectFor(object)) {
    o->hasColour = true;
    o->colour = colour;
    // Colour and image exclude each other, and the call made last wins.
    o->image = 0;
  }
}

void SetObjectImage(int object, int image) {
  auto* o = ObjectFor(object);
  if (!o) return;
  // An unknown image leaves the present colour or image in place.
  if (!engine::core::Find(State().images, image)) return;
  o->image = image;
  o->hasColour = false;
}

void SetObjectBlendMode(int object, int mode) {
  if (auto* o = ObjectFor(object)) o->blendMode = mode;
}

void SetObjectBrightness(int object, float percent) {
  if (auto* o = ObjectFor(object)) o->brightnessPercent = percent;
}

void SetObjectAlphaMode(int object, int mode) {
  if (auto* o = ObjectFor(object)) o->alphaMode = mode;
}

void SetObjectLighting(int object, int on) {
  if (auto* o = ObjectFor(object)) o->lighting = on != 0;
}

void SetObjectTextureFilter(int object, int filter) {
  if (auto* o = ObjectFor(object)) o->textureFilter = filter;
}

void DrawObjectOnTop(int object) {
  if (auto* o = ObjectFor(object)) o->drawOnTop = true;
}

// Steps add up over calls: 0.25 twice gives 0.5. The sum isn't wrapped at 1.
void ScrollObjectUV(int object, float du, float dv) {
  if (auto* o = ObjectFor(object)) {
    o->uvScrollU += du;
    o->uvScrollV += dv;
  }
}
