// model_x.cpp -- DirectX .x text models read with assimp into one mesh in the file's own coordinates
#include "engine/core.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>

namespace engine::core {

namespace {

// "xof 0303txt 0032": the magic, a version, the text format and the float size.
constexpr char kXMagic[] = "xof ";
constexpr char kXTextFormat[] = "txt ";
constexpr std::size_t kXHeaderBytes = 16;

// A text model is printable text whose braces close in order. Checking this first refuses binary, cut
// and random files before the importer sees them (its parser leaks what it built when it gives up).
// Answers why not, or nullptr for a whole text model.
const char* WholeTextModelFault(const std::vector<std::uint8_t>& data) {
  if (data.size() < kXHeaderBytes || std::memcmp(data.data(), kXMagic, 4) != 0) return "not a DirectX model";
  if (std::memcmp(data.data() + 8, kXTextFormat, 4) != 0) return "not a text model (binary or compressed)";
  long depth = 0;
  bool inQuote = false, inComment = false;
  for (std::size_t i = kXHeaderBytes; i < data.size(); ++i) {
    std::uint8_t c = data[i];
    if ((c < 32 && c != '\t' && c != '\n' && c != '\r') || c == 127) return "damaged (not text)";
    if (inComment) {
      inComment = c != '\n';
      continue;
    }
    if (c == '"') inQuote = !inQuote;
    if (inQuote) continue;
    if (c == '#' || (c == '/' && i + 1 < data.size() && data[i + 1] == '/')) inComment = true;
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return "damaged (a brace closes that never opened)";
  }
  return depth == 0 && !inQuote ? nullptr : "truncated";
}

// The importer's message on one line.
std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::uint8_t ColourByte(float c) {
  c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

std::uint32_t MaterialColour(const aiMaterial* material) {
  aiColor4D diffuse(1.0f, 1.0f, 1.0f, 1.0f);
  if (material) material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
  return static_cast<std::uint32_t>(ColourByte(diffuse.a)) << 24 |
         static_cast<std::uint32_t>(ColourByte(diffuse.r)) << 16 |
         static_cast<std::uint32_t>(ColourByte(diffuse.g)) << 8 | ColourByte(diffuse.b);
}

Matrix4 ToRowMatrix(const aiMatrix4x4& a) {
  // assimp keeps column vectors (translation in a4, b4, c4); the engine keeps row vectors.
  Matrix4 m;
  const float* src = &a.a1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = src[r * 4 + c];
  return m;
}

void AppendNode(const aiScene* scene, const aiNode* node, const Matrix4& parent, Mesh& out, int depth) {
  if (depth > 64) return;  // a malformed hierarchy may nest without end
  Matrix4 world = Multiply(ToRowMatrix(node->mTransformation), parent);
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    const aiMaterial* material =
        mesh->mMaterialIndex < scene->mNumMaterials ? scene->mMaterials[mesh->mMaterialIndex] : nullptr;
    std::uint32_t colour = MaterialColour(material);
    if (material && out.textureFile.empty()) {
      aiString texture;
      if (material->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) out.textureFile = texture.C_Str();
    }
    auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      Vertex vx;
      const aiVector3D& p = mesh->mVertices[v];
      vx.position = TransformPoint({p.x, p.y, p.z}, world);
      if (mesh->mNormals) {
        const aiVector3D& n = mesh->mNormals[v];
        vx.normal = TransformNormal({n.x, n.y, n.z}, world);
      }
      if (mesh->mTextureCoords[0]) {
        vx.u = mesh->mTextureCoords[0][v].x;
        vx.v = mesh->mTextureCoords[0][v].y;
      }
      vx.colour = colour;
      out.vertices.push_back(vx);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;  // points and lines left by triangulation
      bool valid = true;
      for (unsigned k = 0; k < 3; ++k) valid = valid && face.mIndices[k] < mesh->mNumVertices;
      if (!valid) continue;
      for (unsigned k = 0; k < 3; ++k) out.indices.push_back(base + face.mIndices[k]);
    }
  }
  for (unsigned c = 0; c < node->mNumChildren; ++c) AppendNode(scene, node->mChildren[c], world, out, depth + 1);
}

}  // namespace

bool DecodeModelX(const std::vector<std::uint8_t>& data, Mesh& out, std::string& why) {
  if (const char* fault = WholeTextModelFault(data)) {
    why = fault;
    return false;
  }
  Assimp::Importer importer;
  // The .x format is left-handed as the engine is: converting to left-handed undoes the importer's own
  // conversion, so positions, texture coordinates and winding come back as written in the file.
  const aiScene* scene = importer.ReadFileFromMemory(
      data.data(), data.size(), aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices,
      "x");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    std::string message = OneLine(importer.GetErrorString());
    why = message.empty() ? "damaged" : "damaged (" + message + ")";
    return false;
  }
  Mesh mesh;
  AppendNode(scene, scene->mRootNode, Matrix4{}, mesh, 0);
  if (mesh.vertices.empty() || mesh.indices.empty()) {
    why = "holds no triangles";
    return false;
  }
  out = std::move(mesh);
  return true;
}

}  // namespace engine::core
