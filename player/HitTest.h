// Whether a point of the stage (in movie units) falls on a shape, a sprite or a button's hit
// area.
#pragma once

#include "player/Clip.h"

// `toStage` maps the object's own space to the stage.
bool HitObject(const SDisplayObject& object, const SMatrix& toStage, double x, double y);
// Tests the parts a button shows in its hit state.
bool HitButton(const SDisplayObject& button, const SMatrix& toStage, double x, double y);
// The winding of the shape's fills around (x, y) in shape space, not zero when inside.
bool HitShape(const SShape& shape, double x, double y);
