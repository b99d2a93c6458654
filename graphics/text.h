// Bitmap text in the 800x600 overlay.
#pragma once

void DeleteSmallFont();
void DeleteLargeFont();
