// The intro video player over our AVI reader: stream and frame getter, the 256 x 256 bitmap in the
// memory drawing surface, the play clock and the textured quad.
#include "graphics/intro_video.h"

#include <algorithm>
#include <climits>

#include "platform/gl.h"
#include "platform/win32.h"

// Plays a video file through the bound texture. Opening sets up the stream, a square bitmap
// selected into the memory surface, and the frame getter; updating turns elapsed milliseconds into
// a frame number; drawing decodes that frame into the bitmap, uploads it and draws the quad. All
// steps share the globals below, so there is one video at a time. The GL calls act on whichever
// texture is bound, so the same one must stay bound from start through each draw.
const char* const INTRO_VIDEO_FILE = "base/video/intro.avi";

// The local static is built on the first call, so the surface exists even if another static
// initialiser asks for it early. It lives until the program ends and must not be deleted.
VideoMemoryDC* CreateVideoMemoryDC() {
    static VideoMemoryDC context;
    return &context;
}

VideoMemoryDC* const gVideoMemoryDC = CreateVideoMemoryDC();
AviVideoStream gVideoStream;
AviFrameGetter gVideoFrameGetter;
DibSection* gVideoBitmap = nullptr;
unsigned char* gVideoPixels = nullptr;
int gVideoWidth = 0;
int gVideoHeight = 0;
int gVideoLastFrame = 0;
int gVideoMsPerFrame = 1;
int gVideoPlayTime = 0;
int gVideoCurrentFrame = 0;

namespace {

void ShowVideoError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION); }

void ResetPlayback() {
    gVideoWidth = 0;
    gVideoHeight = 0;
    gVideoLastFrame = 0;
    // One rather than zero, because UpdateIntroVideo divides by it.
    gVideoMsPerFrame = 1;
    gVideoPlayTime = 0;
    gVideoCurrentFrame = 0;
}

}  // namespace

bool IntroVideoPlaying() { return gVideoStream.IsOpen() && gVideoFrameGetter.IsOpen() && gVideoLastFrame > 0; }

void OpenIntroVideo(const char* file) {
    // Releases an earlier video first, so opening twice in a row does not leak its bitmap or
    // stream.
    CloseIntroVideo();
    const bool streamOpen = gVideoStream.OpenFile(file);
    if (!streamOpen) {
        ShowVideoError("Failed To Open The AVI Stream");
    } else {
        const AviStreamInfo& info = gVideoStream.Info();
        gVideoWidth = static_cast<int>(info.frame.right - info.frame.left);
        gVideoHeight = static_cast<int>(info.frame.bottom - info.frame.top);
        // Many writers leave the frame rectangle empty; the whole picture is meant then.
        if (gVideoWidth <= 0 || gVideoHeight <= 0) {
            const AviPictureFormat& format = gVideoStream.Format();
            gVideoWidth = format.width;
            gVideoHeight = format.height < 0 ? -format.height : format.height;
        }
        gVideoLastFrame = gVideoStream.Length();
        if (gVideoLastFrame > 0) {
            // Average whole milliseconds per frame: 150 frames that end at 10000 ms give 66, the
            // fraction dropped. The length check above keeps the divisor from being zero.
            const int64_t perFrame = gVideoStream.SampleToTime(gVideoLastFrame) / gVideoLastFrame;
            // At more than a thousand frames a second a frame still lasts a millisecond.
            gVideoMsPerFrame = static_cast<int>(std::min<int64_t>(std::max<int64_t>(perFrame, 1), INT_MAX));
        }
    }

    // Made even when the stream failed, because StartIntroVideoFile defines the texture from these
    // pixels either way.
    gVideoBitmap = CreateDibSection24(VIDEO_FRAME_SIZE, VIDEO_FRAME_SIZE);
    gVideoPixels = gVideoBitmap->pixels.data();
    SelectBitmap(gVideoMemoryDC, gVideoBitmap);

    // Without a stream there is no frame getter to ask for: the first message says it all.
    if (streamOpen && !gVideoFrameGetter.Open(&gVideoStream)) ShowVideoError("Failed To Open The AVI Frame");
}

void StartIntroVideoFile(const char* file) {
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps. Only level 0 is ever defined here, so without
    // this line the texture would be incomplete and not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    OpenIntroVideo(file);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the bitmap's rows are padded to four bytes
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, VIDEO_FRAME_SIZE, VIDEO_FRAME_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 gVideoPixels);
}

void StartIntroVideo() { StartIntroVideoFile(INTRO_VIDEO_FILE); }

void SwapRedBlue(unsigned char* pixels) {
    if (!pixels) return;
    for (int i = 0; i < VIDEO_FRAME_SIZE * VIDEO_FRAME_SIZE; ++i) std::swap(pixels[i * 3], pixels[i * 3 + 2]);
}

// Each early return comes before the upload, so the texture keeps its last picture.
// glTexSubImage2D only replaces an existing image, which StartIntroVideoFile must have defined.
void GrabIntroVideoFrame(int frame) {
    if (!IntroVideoPlaying() || !gVideoPixels) return;
    const AviPicture* picture = gVideoFrameGetter.GetFrame(frame);
    if (!picture) return;
    if (!DrawDibDraw(gVideoMemoryDC, VIDEO_FRAME_SIZE, VIDEO_FRAME_SIZE, *picture, gVideoWidth, gVideoHeight)) return;
    // The bitmap holds blue first while the upload says GL_RGB. The exchange must run once per
    // freshly drawn picture, as a second run would undo it.
    SwapRedBlue(gVideoPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, VIDEO_FRAME_SIZE, VIDEO_FRAME_SIZE, GL_RGB, GL_UNSIGNED_BYTE,
                    gVideoPixels);
}

void UpdateIntroVideo(unsigned milliseconds) {
    if (!IntroVideoPlaying()) return;
    // Added in 64 bits and capped at INT_MAX, so a huge step cannot overflow the play time.
    const int64_t played = std::min<int64_t>(static_cast<int64_t>(gVideoPlayTime) + milliseconds, INT_MAX);
    gVideoPlayTime = static_cast<int>(played);
    gVideoCurrentFrame = gVideoPlayTime / gVideoMsPerFrame;
    // At 40 ms a frame and 250 frames, 10000 ms gives frame 250, one past the last, and play
    // restarts at 0. Time beyond the end is dropped, not carried over.
    if (gVideoCurrentFrame >= gVideoLastFrame) {
        gVideoCurrentFrame = 0;
        gVideoPlayTime = 0;
    }
}

void DrawIntroVideo() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Decoding happens here and not in UpdateIntroVideo, so several updates between two draws cost
    // only one decoded frame.
    GrabIntroVideoFrame(gVideoCurrentFrame);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Wider than high: the square frame is stretched across.
    glBegin(GL_QUADS);
    // Texture row 0 is the first row in memory, and t = 0 puts it at the bottom edge of the quad.
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(10.24f, 6.4f, -20.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-10.24f, 6.4f, -20.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-10.24f, -6.4f, -20.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(10.24f, -6.4f, -20.0f);
    glEnd();
    glFlush();
}

void CloseIntroVideo() {
    // The order matters: the bitmap leaves the surface before it is deleted, and the frame getter
    // closes before the stream it was opened on.
    SelectBitmap(gVideoMemoryDC, nullptr);
    DeleteDibSection(gVideoBitmap);
    gVideoBitmap = nullptr;
    gVideoPixels = nullptr;
    gVideoFrameGetter.Close();
    gVideoStream.Close();
    ResetPlayback();
}

void StopIntroVideo() { CloseIntroVideo(); }
