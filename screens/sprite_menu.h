// sprite_menu.h -- flat pictures over the 3D scene: plain widgets, three-picture buttons and the menu
// that owns them and turns the mouse into clicks.
//
// Positions and sizes are whole window pixels from the top-left corner, x to the right, y downwards.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

// One picture on one engine sprite. Owns its image and its sprite.
class SpriteWidget {
 public:
  // Loads the picture under a free image number and shows it as a sprite with its top-left at (x, y).
  SpriteWidget(int id, int x, int y, const std::string& imageFile);
  virtual ~SpriteWidget();  // deletes the sprite, then the image
  SpriteWidget(const SpriteWidget&) = delete;
  SpriteWidget& operator=(const SpriteWidget&) = delete;

  // Reacts to the mouse at (x, y) with the held buttons (bits: 1 left, 2 right, 4 middle, 8 fourth);
  // answers non-zero to report something. A plain widget answers 0.
  virtual int HandleMouse(int mouseX, int mouseY, int buttons);

  void MoveTo(int newX, int newY);             // moves the sprite, showing the normal picture
  bool HitTest(int pointX, int pointY) const;  // inside the picture, all four edges included
  void SetPriority(int priority);              // higher priorities draw over lower ones
  int GetId() const { return id; }             // the id under which a menu stores it; -1 for a cursor
  int GetImage() const { return image; }       // engine image of the normal picture
  int GetSprite() const { return sprite; }     // engine sprite number
  int GetX() const { return x; }               // left edge in pixels
  int GetY() const { return y; }               // top edge in pixels

 protected:
  int id;
  int image;   // normal picture, owned
  int sprite;  // owned
  int x;
  int y;
  int height;  // read once at construction; -1 when the picture did not load
  int width;   // read once at construction; -1 when the picture did not load
};

// A widget with a normal, a hover and a pressed picture that reports a click (answer 1) when the mouse
// is let go over it after the left button alone was held over it.
class SpriteButton : public SpriteWidget {
 public:
  SpriteButton(int id, int x, int y, const std::string& normalFile, const std::string& hoverFile,
               const std::string& pressedFile);
  ~SpriteButton() override;  // deletes the hover and pressed pictures, then the sprite and normal picture

  int HandleMouse(int mouseX, int mouseY, int buttons) override;

 private:
  int hoverImage;    // owned
  int pressedImage;  // owned
  bool pressed;      // the left button alone was held over the button since the mouse last left it
};

// One report of SpriteMenu::ProcessMouse.
struct MenuClick {
  int id;                // the reporting widget's key in the menu
  int result;            // its non-zero answer (1 for a button click)
  SpriteWidget* widget;  // still owned by the menu; valid while the menu lives
};

// The widgets of one screen under integer ids, plus an optional mouse cursor kept inside bounds.
class SpriteMenu {
 public:
  SpriteMenu();
  ~SpriteMenu();  // deletes the widgets from the lowest id up (the cursor, id -1, first)
  SpriteMenu(const SpriteMenu&) = delete;
  SpriteMenu& operator=(const SpriteMenu&) = delete;

  void SetBounds(int maxCursorX, int maxCursorY);  // largest cursor position in pixels
  void SetCursor(const std::string& imageFile);    // makes the cursor widget once; later calls do nothing
  // Takes ownership when the widget's id is free; otherwise refuses it and the caller keeps it.
  void AddWidget(SpriteWidget* widget);
  // Clamps the position (when there is a cursor) and moves the cursor there, then asks every widget in
  // ascending id order; answers one click per widget that reported, in that order.
  std::list<MenuClick> ProcessMouse(int mouseX, int mouseY, int buttons);
  // ProcessMouse from the cursor's position plus the engine's mouse movement and buttons.
  std::list<MenuClick> Update();

 private:
  SpriteWidget* cursor;  // also stored in widgets under id -1; null until SetCursor
  int maxX;
  int maxY;
  std::map<int, std::unique_ptr<SpriteWidget>> widgets;  // owned, ascending by id
};
