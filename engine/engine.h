// engine.h -- the game engine layer: numbered resources, scene, sprites, sound, input, clock and files
//
// Every resource is a plain int number chosen by the caller. An operation on 0, on a number outside the
// managed range or on an empty number does nothing and records an error code (see EngineLastError); a query
// then answers 0 (sprite width and height answer -1). Loads never throw: a missing or malformed file leaves
// the number empty and is named once on standard error with the reason (a missing folder once for all the
// files in it). File names may use the game's own '\' separators.
// Coordinates are Direct3D's left-handed world, +y up; angles in degrees; scales in percent.
#pragma once

#include <string>

// ---- Frame and timing ----------------------------------------------------------------------------------
void EnableManualRefresh();                   // a frame is drawn only when RefreshScreen is called
int RefreshScreen();                          // draws and presents one frame, handles window events
void SetFrameRateLimit(int framesPerSecond);  // 0: never wait
int WindowStillOpen();                        // 1 until the window was asked to close
int GetTimerMilliseconds();                   // the one millisecond clock
void WaitMilliseconds(int ms);                // rests about this long, drawing nothing; a test clock moves on
void SeedRandom(unsigned int seed);           // seeds RandomUpTo's generator, same sequence on every machine
int RandomUpTo(int n);                        // 0..n, n included

// ---- Display and window --------------------------------------------------------------------------------
void ChangeDisplayMode(int width, int height, int depth);  // opens the 1024 x 768 window on a real backend
void PlaceWindow(int x, int y);                            // window's top-left on the desktop
int GetDisplayWidth();                                     // pixels
int GetDisplayHeight();                                    // pixels

// ---- Input ---------------------------------------------------------------------------------------------
int GetMouseMoveX();    // movement since the previous call of this operation
int GetMouseMoveY();    // movement since the previous call of this operation, y down the screen
int GetMouseButtons();  // bits: 1 left, 2 right, 4 middle, 8 fourth
void HideMouseCursor();
void PlaceMousePointer(int x, int y);
int EscapeKeyHit();             // 1 while Escape (scan code 1) is held
int ReturnKeyHit();             // 1 while Return (scan code 28) is held
int GetFirstKeyDownScanCode();  // lowest held scan code, 0 when none

// ---- 3D objects ----------------------------------------------------------------------------------------
void LoadObjectFile(const std::string& fileName, int object);  // DirectX .x text model
void CopyObject(int newObject, int sourceObject);              // independent full copy, at the origin
void CreateBoxObject(int object, float width, float height, float depth);
void CreatePlaneObject(int object, float width, float height);  // in the x-y plane, facing -z
void CreateTriangleObject(int object, float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                          float z3);
void CreateObjectFromMesh(int object, int mesh, int textureFlag);  // copies the mesh
void Delete3DObject(int object);
int ObjectExists(int object);
void SetObjectPosition(int object, float x, float y, float z);
float GetObjectPositionX(int object);
float GetObjectPositionY(int object);
float GetObjectPositionZ(int object);
void SetObjectScale(int object, float xPercent, float yPercent, float zPercent);
void SetObjectAngles(int object, float xDegrees, float yDegrees, float zDegrees);  // about x, then y, then z
void TurnObjectToward(int object, float x, float y, float z);  // points the object's +z at the point
void BakeObjectRotation(int object);                           // current rotation becomes the pivot; angles become 0
void RollObjectByAngle(int object, float degrees);             // about the object's own z, accumulates
void RollObjectByNegativeAngle(int object, float degrees);     // the same by -degrees
void SetLimbOffset(int object, int limb, float x, float y, float z);  // moves the mesh before all else
void HideObject(int object);
void ShowObject(int object);
void SetObjectColour(int object, unsigned int colour);  // 0xAARRGGBB flat colour, drops the texture
void SetObjectImage(int object, int image);             // textures the object, drops the flat colour
void SetObjectBlendMode(int object, int mode);          // 0 none, 1 modulate-2x, 2 additive
void SetObjectBrightness(int object, float percent);    // 100 unchanged; above 100 allowed
void SetObjectAlphaMode(int object, int mode);          // 1: blended by the texture's alpha
void SetObjectLighting(int object, int on);             // 0: unlit
void SetObjectTextureFilter(int object, int filter);    // 0: point filtering
void DrawObjectOnTop(int object);                       // no depth test, drawn last
void ScrollObjectUV(int object, float du, float dv);    // cumulative, never wraps

// ---- Memory blocks, meshes, images ---------------------------------------------------------------------
void CreateMemoryBlock(int block, int sizeInBytes);                         // numbers 1..257, zero-filled
void WriteMemoryBlockDword(int block, int byteOffset, unsigned int value);  // little-endian
void WriteMemoryBlockFloat(int block, int byteOffset, float value);
void DeleteMemoryBlock(int block);
int MemoryBlockExists(int block);
void CreateMeshFromMemoryBlock(int mesh, int block);  // header: FVF 0x152, 36 bytes a vertex, count
void DeleteMesh(int mesh);
int MeshExists(int mesh);
void CreateImageFromMemoryBlock(int image, int block);       // header: width, height, 32; pixels 0xAARRGGBB
void LoadImageFile(const std::string& fileName, int image);  // PNG
void DeleteImage(int image);
int ImageExists(int image);

// ---- Sprites -------------------------------------------------------------------------------------------
void PlaceSprite(int sprite, int x, int y, int image);  // creates at the image's size, or moves and switches
void SetSpriteScale(int sprite, float percent);
void SetSpriteAlpha(int sprite, int alpha);        // 0 invisible .. 255 opaque
void SetSpritePriority(int sprite, int priority);  // higher drawn later; ties in creation order
int GetSpriteWidth(int sprite);                    // -1 for a missing sprite
int GetSpriteHeight(int sprite);                   // -1 for a missing sprite
void DeleteSprite(int sprite);
int SpriteExists(int sprite);

// ---- Lights and camera ---------------------------------------------------------------------------------
void CreateLight(int light);  // an enabled white point light at the origin
void SetDirectionalLight(int light, float dx, float dy, float dz);
void SetPointLight(int light, float x, float y, float z);
void SetLightRange(int light, float range);
void SetLightPosition(int light, float x, float y, float z);
void DisableLight(int light);
void SetAmbientLightPercent(int percent);
void SetCameraPosition(float x, float y, float z);  // camera 0
void AimCameraAt(float x, float y, float z);        // camera 0, no roll
void DisableAutoCamera();

// ---- Sound and music -----------------------------------------------------------------------------------
void LoadSoundFile(const std::string& fileName, int sound);  // WAVE
void PlaySoundFromStart(int sound);                          // restarts it when playing, plays once
int SoundIsPlaying(int sound);
void DeleteSound(int sound);
int SoundExists(int sound);
void LoadMusicFile(const std::string& fileName, int music);  // MP3
void PlayMusic(int music);                                   // once, from the current position
void PlayMusicLooped(int music);                             // loops from the start
int MusicIsPlaying(int music);
void StopMusic(int music);  // stops and rewinds
void DeleteMusic(int music);
int MusicExists(int music);

// ---- Text files, strings, colour -----------------------------------------------------------------------
void OpenFileForReading(int slot, const std::string& fileName);  // a missing file leaves the slot closed
void OpenFileForWriting(int slot, const std::string& fileName);  // never opens an existing file
std::string ReadTextLine(int slot);                              // "" at the end or when closed
void WriteTextLine(int slot, const std::string& text);           // the bytes, then CR LF
void CloseFileSlot(int slot);
int FileExists(const std::string& fileName);
void DeleteFileByName(const std::string& fileName);
int FileSize(const std::string& fileName);  // bytes of a file, -1 when there is no file of that name
// Flushes newFileName to the disk and renames it over fileName in one step, then flushes the folder, so
// fileName is always either the old file or the whole new one, power cuts included; 1 when done, 0 when
// newFileName is no file or its flush or the rename failed (then nothing has changed), or when the folder's
// flush failed (then fileName holds the new file, but a power cut may bring back the old one).
int ReplaceFileWith(const std::string& fileName, const std::string& newFileName);
int StringLength(const std::string& text);
std::string LeftChars(const std::string& text, int count);
std::string CharAtPosition(const std::string& text, int position);  // position from 1
std::string CharFromCode(int code);                                 // 0 gives ""
int FirstCharCode(const std::string& text);                         // 0..255, 0 for ""
std::string IntToString(int value);                                 // "%d"
float StringToFloat(const std::string& text);                       // StringToDouble narrowed to float
double StringToDouble(const std::string& text);      // leading decimal number, 0 for none; no hex, inf or nan
unsigned int PackRgb(int red, int green, int blue);  // 0xFF000000 | r << 16 | g << 8 | b

// ---- Errors --------------------------------------------------------------------------------------------
int EngineLastError();  // code of the last refused operation, 0 when none since EngineClearError
void EngineClearError();
