// sprite_menu.cpp -- sprite widgets, three-picture buttons and the menu that routes the mouse to them.
#include "screens/sprite_menu.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

constexpr int kLeftButtonAlone = 1;  // GetMouseButtons value that presses a button
constexpr int kCursorId = -1;
constexpr int kCursorPriority = 1000;  // over every other widget (priority 0)

}  // namespace

// ---- SpriteWidget --------------------------------------------------------------------------------------

SpriteWidget::SpriteWidget(int widgetId, int left, int top, const std::string& imageFile)
    : id(widgetId), image(0), sprite(0), x(left), y(top), height(0), width(0) {
  image = FreeImageNumber();
  LoadImageFile(imageFile, image);
  sprite = FreeSpriteNumber();
  PlaceSprite(sprite, x, y, image);
  width = GetSpriteWidth(sprite);
  height = GetSpriteHeight(sprite);
}

SpriteWidget::~SpriteWidget() {
  DeleteSprite(sprite);
  DeleteImage(image);
}

int SpriteWidget::HandleMouse(int, int, int) { return 0; }

void SpriteWidget::MoveTo(int newX, int newY) {
  x = newX;
  y = newY;
  PlaceSprite(sprite, x, y, image);
}

bool SpriteWidget::HitTest(int pointX, int pointY) const {
  return x <= pointX && pointX <= x + width && y <= pointY && pointY <= y + height;
}

void SpriteWidget::SetPriority(int priority) { SetSpritePriority(sprite, priority); }

// ---- SpriteButton --------------------------------------------------------------------------------------

SpriteButton::SpriteButton(int buttonId, int left, int top, const std::string& normalFile, const std::string& hoverFile,
                           const std::string& pressedFile)
    : SpriteWidget(buttonId, left, top, normalFile), hoverImage(0), pressedImage(0), pressed(false) {
  hoverImage = FreeImageNumber();
  LoadImageFile(hoverFile, hoverImage);
  pressedImage = FreeImageNumber();
  LoadImageFile(pressedFile, pressedImage);
}

SpriteButton::~SpriteButton() {
  DeleteImage(hoverImage);
  DeleteImage(pressedImage);
}

// A click is the first call over the button with any value other than the left button alone, after one
// or more calls over it with the left button alone and none outside in between.
int SpriteButton::HandleMouse(int mouseX, int mouseY, int buttons) {
  if (!HitTest(mouseX, mouseY)) {
    pressed = false;
    PlaceSprite(sprite, x, y, image);
    return 0;
  }
  if (buttons == kLeftButtonAlone) {
    PlaceSprite(sprite, x, y, pressedImage);
    pressed = true;
    return 0;
  }
  PlaceSprite(sprite, x, y, hoverImage);
  if (pressed) {
    pressed = false;
    return 1;
  }
  return 0;
}

// ---- SpriteMenu ----------------------------------------------------------------------------------------

SpriteMenu::SpriteMenu() : cursor(nullptr), maxX(0), maxY(0) {}

SpriteMenu::~SpriteMenu() {
  // A cursor refused by AddWidget (its id was taken by a widget of the caller's) is still the menu's own.
  const auto stored = widgets.find(kCursorId);
  const bool cursorStored = stored != widgets.end() && stored->second.get() == cursor;
  // Lowest id first: each widget leaves the map before it is deleted.
  while (!widgets.empty()) {
    auto first = widgets.begin();
    std::unique_ptr<SpriteWidget> widget = std::move(first->second);
    widgets.erase(first);
    widget.reset();
  }
  if (!cursorStored) {
    delete cursor;
  }
  cursor = nullptr;
}

void SpriteMenu::SetBounds(int maxCursorX, int maxCursorY) {
  maxX = maxCursorX;
  maxY = maxCursorY;
}

void SpriteMenu::SetCursor(const std::string& imageFile) {
  if (cursor != nullptr) {
    return;
  }
  cursor = new SpriteWidget(kCursorId, 0, 0, imageFile);
  cursor->SetPriority(kCursorPriority);
  AddWidget(cursor);
}

void SpriteMenu::AddWidget(SpriteWidget* widget) {
  if (widgets.find(widget->GetId()) != widgets.end()) {
    return;
  }
  widgets.emplace(widget->GetId(), std::unique_ptr<SpriteWidget>(widget));
}

std::list<MenuClick> SpriteMenu::ProcessMouse(int mouseX, int mouseY, int buttons) {
  if (cursor != nullptr) {
    // Upper bounds first, so a negative bound still yields 0.
    if (mouseX > maxX) mouseX = maxX;
    if (mouseY > maxY) mouseY = maxY;
    if (mouseX < 0) mouseX = 0;
    if (mouseY < 0) mouseY = 0;
    cursor->MoveTo(mouseX, mouseY);
  }
  std::list<MenuClick> clicks;
  for (auto& [widgetId, widget] : widgets) {
    const int result = widget->HandleMouse(mouseX, mouseY, buttons);
    if (result != 0) {
      clicks.push_back(MenuClick{widgetId, result, widget.get()});
    }
  }
  return clicks;
}

std::list<MenuClick> SpriteMenu::Update() {
  if (cursor == nullptr) {
    return ProcessMouse(0, 0, 0);
  }
  const int moveX = GetMouseMoveX();
  const int moveY = GetMouseMoveY();
  return ProcessMouse(cursor->GetX() + moveX, cursor->GetY() + moveY, GetMouseButtons());
}
