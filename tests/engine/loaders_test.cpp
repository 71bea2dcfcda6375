// loaders_test.cpp -- models, pictures, sounds and music from files: good ones load without a word, damaged
// ones leave the number empty and are named on standard error, once, with the reason
#include "engine_fixture.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

// The model importer's parser leaks the pieces it had built when it gives up on a malformed file (a few
// hundred bytes a refused load); that is the library's, not the engine's, so the leak checker of the
// sanitizer build is told to pass over allocations made inside it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace {

// A quad at z = 0.5 facing -z, red material, texture coordinates 0..1 with v down the picture.
const char kQuadModel[] = R"(xof 0303txt 0032
Material Red {
 1.000000;0.000000;0.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
}
Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,2.0,0.0,1.0;;
 }
 Mesh Quad {
  4;
  -1.0;1.0;0.5;,
  1.0;1.0;0.5;,
  1.0;-1.0;0.5;,
  -1.0;-1.0;0.75;;
  2;
  3;0,1,2;,
  3;0,2,3;;
  MeshNormals {
   1;
   0.0;0.0;-1.0;;
   2;
   3;0,0,0;,
   3;0,0,0;;
  }
  MeshTextureCoords {
   4;
   0.0;0.0;,
   1.0;0.0;,
   1.0;1.0;,
   0.0;0.25;;
  }
  MeshMaterialList {
   1;
   2;
   0,
   0;;
   {Red}
  }
 }
}
)";

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// 16-bit mono PCM at 8000 Hz: 16 bytes a millisecond.
std::vector<std::uint8_t> MakeWav(int ms) {
  std::uint32_t data = static_cast<std::uint32_t>(ms) * 16;
  std::vector<std::uint8_t> w;
  PutTag(w, "RIFF");
  PutLe(w, 36 + data, 4);
  PutTag(w, "WAVE");
  PutTag(w, "fmt ");
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);
  PutLe(w, 1, 2);
  PutLe(w, 8000, 4);
  PutLe(w, 16000, 4);
  PutLe(w, 2, 2);
  PutLe(w, 16, 2);
  PutTag(w, "data");
  PutLe(w, data, 4);
  w.resize(w.size() + data, 0);
  return w;
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples each.
std::vector<std::uint8_t> MakeMp3(int frames) {
  std::vector<std::uint8_t> m;
  for (int f = 0; f < frames; ++f) {
    std::size_t at = m.size();
    m.resize(at + 417, 0);
    m[at] = 0xFF;
    m[at + 1] = 0xFB;
    m[at + 2] = 0x90;
    m[at + 3] = 0x00;
  }
  return m;
}

std::vector<std::uint8_t> MakePng(int w, int h) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(
            static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

// The name the engine's lines start with: this test program's.
std::string Program() { return program_invocation_short_name; }

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> v, std::size_t keep) {
  v.resize(keep);
  return v;
}

using LoaderTest = EngineFileTest;

TEST_F(LoaderTest, ModelKeepsTheFilesOwnCoordinatesAndMaterial) {
  WriteText("media/models/quad.x", kQuadModel);
  LoadObjectFile("media\\models\\quad.x", 3);
  const engine::ObjectState* o = engine::Object(3);
  ASSERT_NE(o, nullptr);
  const engine::Mesh& m = o->mesh;
  ASSERT_EQ(m.vertices.size(), 4u);
  ASSERT_EQ(m.indices.size(), 6u);
  // Find each written corner, moved by the frame's translation (0, 2, 0), with its texture pair.
  struct Corner {
    engine::Vec3 p;
    float u, v;
  } corners[] = {{{-1, 3, 0.5f}, 0, 0}, {{1, 3, 0.5f}, 1, 0}, {{1, 1, 0.5f}, 1, 1}, {{-1, 1, 0.75f}, 0, 0.25f}};
  std::vector<std::uint32_t> at;
  for (const Corner& c : corners) {
    auto it = std::find_if(m.vertices.begin(), m.vertices.end(), [&](const engine::Vertex& v) {
      return v.position.x == c.p.x && v.position.y == c.p.y && v.position.z == c.p.z;
    });
    ASSERT_NE(it, m.vertices.end()) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_FLOAT_EQ(it->u, c.u);
    EXPECT_FLOAT_EQ(it->v, c.v);
    EXPECT_FLOAT_EQ(it->normal.z, -1.0f);
    EXPECT_EQ(it->colour, 0xFFFF0000u);
    at.push_back(static_cast<std::uint32_t>(it - m.vertices.begin()));
  }
  // The winding as written: the first triangle runs corner 0, 1, 2 (clockwise seen from -z).
  std::vector<std::uint32_t> first(m.indices.begin(), m.indices.begin() + 3);
  std::vector<std::vector<std::uint32_t>> rotations = {
      {at[0], at[1], at[2]}, {at[1], at[2], at[0]}, {at[2], at[0], at[1]}};
  EXPECT_NE(std::find(rotations.begin(), rotations.end(), first), rotations.end());
}

TEST_F(LoaderTest, GoodFilesLoadWithTheirSizesAndLengths) {
  WriteBytes("pic.png", MakePng(5, 3));
  WriteBytes("hit.wav", MakeWav(250));
  WriteBytes("song.mp3", MakeMp3(100));
  WriteText("quad.x", kQuadModel);
  testing::internal::CaptureStderr();
  LoadImageFile("pic.png", 1);
  LoadSoundFile("hit.wav", 1);
  LoadMusicFile("song.mp3", 1);
  LoadObjectFile("quad.x", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ObjectExists(1), 1);
  ASSERT_NE(engine::Image(1), nullptr);
  EXPECT_EQ(engine::Image(1)->width, 5);
  EXPECT_EQ(engine::Image(1)->height, 3);
  EXPECT_EQ(engine::Image(1)->rgba[7], 49);
  ASSERT_NE(engine::Sound(1), nullptr);
  EXPECT_EQ(engine::Sound(1)->lengthMs, 250);
  ASSERT_NE(engine::Music(1), nullptr);
  EXPECT_EQ(engine::Music(1)->lengthMs, 100 * 1152 * 1000 / 44100);
}

// Loads a file of the kind its name ends with under number n; answers whether the number then holds it.
bool LoadByKind(const std::string& name, const std::string& kind, int n) {
  if (kind == "x") {
    LoadObjectFile(name, n);
    return ObjectExists(n) == 1;
  }
  if (kind == "png") {
    LoadImageFile(name, n);
    return ImageExists(n) == 1;
  }
  if (kind == "wav") {
    LoadSoundFile(name, n);
    return SoundExists(n) == 1;
  }
  LoadMusicFile(name, n);
  return MusicExists(n) == 1;
}

TEST_F(LoaderTest, DamagedFilesLeaveTheNumberEmptyAndAreNamedWithTheReason) {
  std::vector<std::uint8_t> model = Bytes(kQuadModel), png = MakePng(8, 8), wav = MakeWav(100), mp3 = MakeMp3(10);
  std::vector<std::uint8_t> badFormat = wav;
  badFormat[20] = 0x55;  // an encoding no one plays
  std::vector<std::uint8_t> gapInMp3 = mp3;
  gapInMp3[417 * 5] = 0x00;  // the sixth frame header is gone
  struct Case {
    const char* what;
    const char* kind;  // x, png, wav, mp3
    std::vector<std::uint8_t> bytes;
    const char* reason;  // how the line ends
    bool write = true;
  } cases[] = {
      {"missing model", "x", {}, ": missing", false},
      {"empty model", "x", {}, ": empty"},
      {"truncated model", "x", Cut(model, model.size() / 2), ": truncated"},
      {"header only model", "x", Cut(model, 17), ": damaged"},
      {"random model", "x", RandomBytes(600, 1), ": not a DirectX model"},
      {"random model with magic", "x",
       [] {
         auto r = RandomBytes(600, 2);
         std::copy_n("xof 0303txt 0032", 16, r.begin());
         return r;
       }(),
       ": damaged (not text)"},
      {"faces past the vertices", "x",
       Bytes("xof 0303txt 0032\nMesh M {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n"
             " 1;\n 3;0,1,7;;\n}\n"),
       ": holds no triangles"},
      {"counts that do not match", "x",
       Bytes("xof 0303txt 0032\nMesh M {\n 5;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n"), ": damaged"},
      {"binary model", "x", Bytes("xof 0303bin 0032\n"), ": not a text model"},
      {"missing png", "png", {}, ": missing", false},
      {"empty png", "png", {}, ": empty"},
      {"truncated png", "png", Cut(png, png.size() - 20), ": truncated"},
      {"signature only png", "png", Cut(png, 8), ": truncated"},
      {"random png", "png", RandomBytes(300, 3), ": not a PNG"},
      {"missing wav", "wav", {}, ": missing", false},
      {"empty wav", "wav", {}, ": empty"},
      {"truncated wav", "wav", Cut(wav, wav.size() - 1), ": truncated"},
      {"header only wav", "wav", Cut(wav, 12), ": truncated"},
      {"unknown wav encoding", "wav", badFormat, ": an encoding that cannot be played"},
      {"random wav", "wav", RandomBytes(300, 4), ": not a WAVE sound"},
      {"missing mp3", "mp3", {}, ": missing", false},
      {"empty mp3", "mp3", {}, ": empty"},
      {"truncated mp3", "mp3", Cut(mp3, mp3.size() - 100), ": truncated"},
      {"mp3 with a gap", "mp3", gapInMp3, ": damaged (no frame at byte 2085)"},
      {"random mp3", "mp3", RandomBytes(5000, 5), ": not an MP3"},
      {"wav as music", "mp3", wav, ": not an MP3"},
  };
  int n = 1;
  for (const Case& c : cases) {
    std::string name = std::string("damaged") + std::to_string(n) + "." + c.kind;
    if (c.write) WriteBytes(name, c.bytes);
    EngineClearError();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadByKind(name, c.kind, n)) << c.what;
    EXPECT_FALSE(LoadByKind(name, c.kind, n)) << c.what;  // a second try fails again, without a second line
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EngineLastError(), engine::kErrorLoadFailed) << c.what;
    // One line: the program, the file by its full path, the reason.
    std::string path = (std::filesystem::current_path() / name).string();
    EXPECT_EQ(said.rfind(Program() + ": cannot load " + path + c.reason, 0), 0u) << c.what << ": " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": " << said;
    ++n;
  }
}

TEST_F(LoaderTest, AMissingFolderIsNamedOnceForEverythingInIt) {
  testing::internal::CaptureStderr();
  LoadImageFile("..\\gone\\images\\menu\\play1.png", 1);
  LoadImageFile("..\\gone\\images\\font.png", 2);
  LoadSoundFile("..\\gone\\sounds\\HIT2.wav", 1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ImageExists(1), 0);
  EXPECT_EQ(SoundExists(1), 0);
  std::string folder = (std::filesystem::current_path().parent_path() / "gone").string();
  EXPECT_EQ(said, Program() + ": cannot load anything from " + folder + ": the folder is missing\n");
}

}  // namespace
