// Temporary font release until the text printer lands.
#include "graphics/text.h"

void DeleteSmallFont() {}
void DeleteLargeFont() {}
