// The intro video player: plays "base/video/intro.avi" into the bound texture and draws it as one
// quad. Nothing in the running game starts it; only its memory drawing surface is made at start-up.
#pragma once

#include <cstdint>

#include "platform/avi_video.h"

constexpr int VIDEO_FRAME_SIZE = 256;  // frames are stretched into a square bitmap of this side
extern const char* const INTRO_VIDEO_FILE;  // "base/video/intro.avi"

extern VideoMemoryDC* const gVideoMemoryDC;  // made before the game starts; the bitmap is selected into it
extern AviVideoStream gVideoStream;          // the opened video stream
extern AviFrameGetter gVideoFrameGetter;     // decodes the stream's frames
extern DibSection* gVideoBitmap;             // VIDEO_FRAME_SIZE square, 24-bit; null while closed
extern unsigned char* gVideoPixels;          // the bitmap's pixels; null while closed
extern int gVideoWidth;                      // from the stream's frame rectangle
extern int gVideoHeight;
extern int gVideoLastFrame;                  // the stream's length in frames; 0 when nothing can play
extern int gVideoMsPerFrame;                 // time of the last frame / its number, at least 1
extern int gVideoPlayTime;                   // milliseconds played since the last wrap
extern int gVideoCurrentFrame;               // the frame DrawIntroVideo shows

// Makes gVideoMemoryDC; run once by a static initialiser.
VideoMemoryDC* CreateVideoMemoryDC();

// Prepares playback of "base/video/intro.avi" into the bound texture: linear filters, the file
// opened, the texture defined from the (black) bitmap.
void StartIntroVideo();
// The same for another file.
void StartIntroVideoFile(const char* file);
// Advances the play time and the current frame, wrapping to frame 0 at the last frame.
void UpdateIntroVideo(unsigned milliseconds);
// Clears the screen, puts the current frame into the texture and draws the quad.
void DrawIntroVideo();
// Releases everything StartIntroVideo acquired; gVideoMemoryDC stays.
void StopIntroVideo();

// Opens the stream, the bitmap and the frame getter. A stream that does not open shows "Failed To
// Open The AVI Stream", a frame getter that does not "Failed To Open The AVI Frame"; either way
// nothing plays, and the bitmap stays black.
void OpenIntroVideo(const char* file);
// Decodes a frame, stretches it into the bitmap and replaces the bound texture's image with it;
// a frame that cannot be had leaves the texture as it was.
void GrabIntroVideoFrame(int frame);
void CloseIntroVideo();
// Exchanges the first and third byte of each of the bitmap's 65536 three-byte pixels.
void SwapRedBlue(unsigned char* pixels);
// True while a stream with frames and its frame getter are open.
bool IntroVideoPlaying();
