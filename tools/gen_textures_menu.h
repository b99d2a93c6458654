// The pictures of the menus: buttons, cursor, screen masks, logo, rating bar and row markers.
// Masks multiply what lies under them (white keeps it, dark darkens it); faces add their light.
#pragma once

#include "tools/gen_textures_draw.h"

Canvas MenuButtonMask();                 // tex12
Canvas MenuButtonFace();                 // tex17
Canvas MenuCursor();                     // tex14: the pointer's tip at the top centre
Canvas MainMenuMask();                   // tex15: main menu, quit question, career menu, pause
Canvas TextScreenMask();                 // tex16: information and options
Canvas TuningMask();                     // tex18
Canvas GarageMask();                     // tex19
Canvas ChoiceOfRaceMask();               // tex20
Canvas LogoMask(const FontFace& font);   // tex21
Canvas LogoFace(const FontFace& font);   // tex22
Canvas RowMarkerMask();                  // tex31
Canvas RowMarkerFace();                  // tex32
Canvas StatBarPicture();                 // tex33: rating 0.4 at the left edge, 1.0 at the right
