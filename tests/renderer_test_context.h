// A window with a current OpenGL context for drawing tests and benchmarks, made through the platform layer alone.
#pragma once

#include <vector>

#include "platform/gl.h"
#include "platform/win32.h"

namespace test_gl {

// Opens a Win32 window, gives it a double-buffered OpenGL context that is current on the calling
// thread, and reads drawn pixels back. Create acquires the class, window, device context and GL
// context in that order and stops at the first failure; Destroy, also run by the destructor,
// undoes whatever was reached. ReadPixels needs a current context, so it belongs between the two.
inline LRESULT QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { Destroy(); }

    bool Create(int width, int height) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = QuietWindowProc;
        windowClass.lpszClassName = CLASS_NAME;
        mRegistered = RegisterClassA(&windowClass) != 0;
        if (!mRegistered) return false;
        mWindow = CreateWindowExA(0, CLASS_NAME, "test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                                  nullptr, nullptr, nullptr);
        if (!mWindow) return false;
        mDc = GetDC(mWindow);
        PIXELFORMATDESCRIPTOR format = {};
        format.nSize = sizeof format;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.cColorBits = 32;
        format.cDepthBits = 24;
        format.cStencilBits = 8;  // as the game asks
        // Without a device context this gives 0, so Create fails on the next line just as it does
        // when no format matches.
        const int chosen = mDc ? ChoosePixelFormat(mDc, &format) : 0;
        if (!chosen || !SetPixelFormat(mDc, chosen, &format)) return false;
        mContext = wglCreateContext(mDc);
        if (!mContext || !wglMakeCurrent(mDc, mContext)) return false;
        ShowWindow(mWindow, SW_SHOW);
        glViewport(0, 0, width, height);
        return true;
    }

    // Works after a partly failed Create and when called twice, since each handle is tested and
    // then cleared. The order matters: the context is released before it is deleted, and the class
    // can be unregistered only once its window is gone.
    void Destroy() {
        if (mContext) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(mContext);
            mContext = nullptr;
        }
        if (mDc) {
            ReleaseDC(mWindow, mDc);
            mDc = nullptr;
        }
        if (mWindow) {
            DestroyWindow(mWindow);
            mWindow = nullptr;
        }
        if (mRegistered) {
            UnregisterClassA(CLASS_NAME, nullptr);
            mRegistered = false;
        }
    }

private:
    static constexpr const char* CLASS_NAME = "VellrunTestGL";
    bool mRegistered = false;
    HWND mWindow = nullptr;
    HDC mDc = nullptr;
    HGLRC mContext = nullptr;
};

// RGBA pixels of the back buffer, bottom row first.
inline std::vector<unsigned char> ReadPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // With no row padding, pixel (x, y) of the block starts at byte (y * width + x) * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A program's uniform as the driver holds it: count floats (at most four; -99 where the call
// wrote nothing), or one integer, such as the texture unit a sampler reads.
inline std::vector<float> UniformFloats(GLhandleARB program, GLint location, int count) {
    const auto get = reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(wglGetProcAddress("glGetUniformfvARB"));
    std::vector<float> values(4, -99.0f);
    if (get) get(program, location, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
}

inline GLint UniformInt(GLhandleARB program, GLint location) {
    const auto get = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(wglGetProcAddress("glGetUniformivARB"));
    GLint value = -99;
    if (get) get(program, location, &value);
    return value;
}

// The whole of a texture drawn over (x0, y0)-(x1, y1) of a view of width x height, y from the bottom;
// the projection is put back, the modelview left as the identity.
inline void DrawTextureQuad(GLuint texture, int width, int height, float x0, float y0, float x1, float y1) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(x0, y0);
    glTexCoord2f(1, 0); glVertex2f(x1, y0);
    glTexCoord2f(1, 1); glVertex2f(x1, y1);
    glTexCoord2f(0, 1); glVertex2f(x0, y1);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// A texture of width x height RGBA texels, bottom row first, sampled without filtering.
inline GLuint TexelTexture(int width, int height, const unsigned char* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return name;
}

inline GLuint SolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    const unsigned char texel[4] = {r, g, b, a};
    return TexelTexture(1, 1, texel);
}

}  // namespace test_gl
