// mesh.h -- triangle meshes of the game's models and their DirectX .x text form
#pragma once

#include "tools/mediagen/canvas.h"

#include <array>
#include <string>
#include <vector>

namespace mediagen {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, double s);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
Vec3 Normalised(const Vec3& v);

struct Vertex {
  Vec3 position;
  Vec3 normal;
  double u = 0.0, v = 0.0;
  Colour colour{1.0, 1.0, 1.0, 1.0};
};

/// A .x material: the diffuse colour (with alpha) is what an untextured model shows.
struct Material {
  Colour diffuse{1.0, 1.0, 1.0, 1.0};
  double specularPower = 20.0;
  Colour specular{0.6, 0.6, 0.6, 1.0};
};

/// A triangle list; each triangle names one of the mesh's materials. Front faces run clockwise seen from the
/// side their normal points to (Direct3D's left-handed convention).
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<int, 3>> triangles;
  std::vector<int> triangleMaterials;                          // one per triangle
  std::vector<Material> materials = std::vector<Material>(1);  // at least one
  int currentMaterial = 0;                                     // given to the triangles added from now on

  /// Adds a material, makes it the current one and answers its index.
  int UseNewMaterial(const Material& m);
  /// Appends a vertex and answers its index.
  int AddVertex(const Vertex& v);
  /// Appends triangle (a, b, c) with the current material, reordered if needed so that its front faces
  /// toward `facing`.
  void AddTriangle(int a, int b, int c, const Vec3& facing);
  /// Appends a quad of four corners in order around it, all with normal n, texture coordinates 0..1.
  void AddQuad(const std::array<Vec3, 4>& corners, const Vec3& n, const Colour& colour);
  /// Appends an axis-aligned box with the given centre and full edge lengths, flat-shaded, facing outward.
  /// Faces listed in `skipFaces` as -x, +x, -y, +y, -z, +z (0..5) are left out.
  void AddBox(const Vec3& centre, const Vec3& size, const Colour& colour, unsigned skipFaces = 0);
  /// Appends all of another mesh, its materials included.
  void Append(const Mesh& other);
};

/// Bit of a box face for `Mesh::AddBox`'s skip mask.
constexpr unsigned BoxFace(int face) { return 1u << face; }

/// The mesh as a DirectX .x text file: positions, normals, texture coordinates, vertex colours, material.
std::string WriteXFile(const Mesh& mesh, const std::string& name);

}  // namespace mediagen
