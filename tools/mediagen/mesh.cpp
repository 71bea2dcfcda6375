// mesh.cpp -- mesh building helpers and the DirectX .x text writer
#include "tools/mediagen/mesh.h"

#include <cmath>
#include <cstdio>

namespace mediagen {

// Builds indexed triangle meshes and turns them into DirectX .x text. Quads and boxes are broken
// down into vertices and triangles, and every triangle passes through one routine that settles its
// winding and records the current material. Meshes can be merged by shifting their indices. The
// writer then walks the finished arrays in order, so vertex, triangle and material indices must
// already agree with each other when it runs.
Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero-length vector comes back unchanged, which avoids dividing by zero.
Vec3 Normalised(const Vec3& v) {
  const double len = std::sqrt(Dot(v, v));
  return len > 0.0 ? v * (1.0 / len) : v;
}

int Mesh::UseNewMaterial(const Material& m) {
  materials.push_back(m);
  currentMaterial = static_cast<int>(materials.size()) - 1;
  return currentMaterial;
}

int Mesh::AddVertex(const Vertex& v) {
  vertices.push_back(v);
  return static_cast<int>(vertices.size()) - 1;
}

// The three indices must already exist in the vertex list, as they are used unchecked. Only the
// sign of the dot product matters, so `facing` needs no unit length. For a = (0,0,0), b = (1,0,0),
// c = (0,1,0) the cross product is (0,0,1); facing (0,0,-1) gives -1, so (a, c, b) is stored. A
// result of zero keeps the given order.
void Mesh::AddTriangle(int a, int b, int c, const Vec3& facing) {
  const Vec3& pa = vertices[static_cast<std::size_t>(a)].position;
  const Vec3& pb = vertices[static_cast<std::size_t>(b)].position;
  const Vec3& pc = vertices[static_cast<std::size_t>(c)].position;
  // With Direct3D's clockwise front faces, cross(b - a, c - a) points to the viewer's side.
  if (Dot(Cross(pb - pa, pc - pa), facing) < 0.0)
    triangles.push_back({a, c, b});
  else
    triangles.push_back({a, b, c});
  // Keeps this list parallel to `triangles`; the writer looks up a material for each triangle by
  // the same index.
  triangleMaterials.push_back(currentMaterial);
}

// Each quad gets four vertices of its own, so neighbouring quads never share a normal and edges
// stay hard. The two triangles share the diagonal from corner 0 to corner 2, which is why the
// corners must go around the outline.
void Mesh::AddQuad(const std::array<Vec3, 4>& corners, const Vec3& n, const Colour& colour) {
  static constexpr double kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int idx[4];
  for (int i = 0; i < 4; ++i)
    idx[i] = AddVertex(Vertex{corners[static_cast<std::size_t>(i)], n, kUv[i][0], kUv[i][1], colour});
  AddTriangle(idx[0], idx[1], idx[2], n);
  AddTriangle(idx[0], idx[2], idx[3], n);
}

// A skip mask of BoxFace(1) | BoxFace(3), that is 2 | 8 = 10, leaves out +x and +y.
void Mesh::AddBox(const Vec3& centre, const Vec3& size, const Colour& colour, unsigned skipFaces) {
  const Vec3 lo = centre - size * 0.5;
  const Vec3 hi = centre + size * 0.5;
  // Faces -x, +x, -y, +y, -z, +z, each corner list going around the face.
  const std::array<std::array<Vec3, 4>, 6> faces = {{
      {{{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}}},
      {{{hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}}},
      {{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}},
      {{{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}},
      {{{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}}},
      {{{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}}},
  }};
  const std::array<Vec3, 6> normals = {{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
  for (int f = 0; f < 6; ++f)
    if ((skipFaces & BoxFace(f)) == 0)
      AddQuad(faces[static_cast<std::size_t>(f)], normals[static_cast<std::size_t>(f)], colour);
}

void Mesh::Append(const Mesh& other) {
  // Taken before the insert, since the old vertex count is the shift for the incoming indices:
  // with 24 vertices present, triangle (0, 1, 2) becomes (24, 25, 26). `currentMaterial` is left
  // as it was.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  const int materialBase = static_cast<int>(materials.size());
  materials.insert(materials.end(), other.materials.begin(), other.materials.end());
  for (std::size_t i = 0; i < other.triangles.size(); ++i) {
    const auto& t = other.triangles[i];
    triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    triangleMaterials.push_back(other.triangleMaterials[i] + materialBase);
  }
}

namespace {

// Fixed six-decimal numbers: exact text on every machine, fine enough for models of a few units.
std::string Num(double v) {
  // Values below half of the last printed decimal would round to zero but keep their minus sign.
  if (std::fabs(v) < 5e-7) v = 0.0;  // no "-0.000000"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Writes the separators around whatever `item` appends: a comma after each entry but the last,
// which gets a semicolon. Entries that end in their own semicolon therefore come out as "1;," and
// "2;;".
template <typename Fn>
void List(std::string& out, std::size_t count, Fn item) {
  for (std::size_t i = 0; i < count; ++i) {
    out += "  ";
    item(i);
    out += i + 1 == count ? ";\n" : ",\n";
  }
}

// The leading 3 is the corner count of each face.
void Faces(std::string& out, const Mesh& mesh) {
  out += "  " + std::to_string(mesh.triangles.size()) + ";\n";
  List(out, mesh.triangles.size(), [&](std::size_t i) {
    const auto& t = mesh.triangles[i];
    out += "3;" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ";";
  });
}

std::string Rgba(const Colour& c) { return Num(c.r) + ";" + Num(c.g) + ";" + Num(c.b) + ";" + Num(c.a) + ";"; }
std::string RgbOnly(const Colour& c) { return Num(c.r) + ";" + Num(c.g) + ";" + Num(c.b) + ";"; }

}  // namespace

std::string WriteXFile(const Mesh& mesh, const std::string& name) {
  std::string out = "xof 0303txt 0032\n\n";
  out += "Mesh " + name + " {\n";
  out += "  " + std::to_string(mesh.vertices.size()) + ";\n";
  List(out, mesh.vertices.size(), [&](std::size_t i) {
    const Vec3& p = mesh.vertices[i].position;
    out += Num(p.x) + ";" + Num(p.y) + ";" + Num(p.z) + ";";
  });
  Faces(out, mesh);

  out += "  MeshNormals {\n  " + std::to_string(mesh.vertices.size()) + ";\n";
  List(out, mesh.vertices.size(), [&](std::size_t i) {
    const Vec3 n = Normalised(mesh.vertices[i].normal);
    out += Num(n.x) + ";" + Num(n.y) + ";" + Num(n.z) + ";";
  });
  // There is one normal per vertex in the same order, so the position indices serve for the
  // normals too.
  Faces(out, mesh);
  out += "  }\n";

  out += "  MeshTextureCoords {\n  " + std::to_string(mesh.vertices.size()) + ";\n";
  List(out, mesh.vertices.size(),
       [&](std::size_t i) { out += Num(mesh.vertices[i].u) + ";" + Num(mesh.vertices[i].v) + ";"; });
  out += "  }\n";

  out += "  MeshVertexColors {\n  " + std::to_string(mesh.vertices.size()) + ";\n";
  // Each colour carries its vertex index, and the extra semicolon closes the colour inside the
  // entry.
  List(out, mesh.vertices.size(),
       [&](std::size_t i) { out += std::to_string(i) + ";" + Rgba(mesh.vertices[i].colour) + ";"; });
  out += "  }\n";

  out += "  MeshMaterialList {\n  " + std::to_string(mesh.materials.size()) + ";\n  " +
         std::to_string(mesh.triangles.size()) + ";\n";
  // These entries are bare integers, so the separators from List are their only punctuation.
  List(out, mesh.triangles.size(), [&](std::size_t i) { out += std::to_string(mesh.triangleMaterials[i]); });
  for (const Material& m : mesh.materials) {
    out += "  Material {\n";
    out += "   " + Rgba(m.diffuse) + ";\n";
    out += "   " + Num(m.specularPower) + ";\n";
    // Specular is written without alpha; the extra semicolon closes the colour, as it does for
    // diffuse.
    out += "   " + RgbOnly(m.specular) + ";\n";
    out += "   0.000000;0.000000;0.000000;;\n";
    out += "  }\n";
  }
  out += "  }\n}\n";
  return out;
}

}  // namespace mediagen
