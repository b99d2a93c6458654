// The one reader every file parser of the game shares: little-endian values from a byte range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every read checks the range first, and a failed read leaves the reader failed, so a parse can
// run on and test once per record.
class ByteReader {
public:
    ByteReader(const unsigned char* bytes, size_t size) : mBytes(bytes), mSize(bytes ? size : 0), mPos(0), mFailed(false) {}

    bool Has(size_t n) const { return !mFailed && n <= mSize - mPos; }
    bool Failed() const { return mFailed; }
    size_t Remaining() const { return mFailed ? 0 : mSize - mPos; }
    size_t Position() const { return mPos; }
    const unsigned char* Here() const { return mBytes + mPos; }

    bool Skip(size_t n) {
        if (!Has(n)) return Fail();
        mPos += n;
        return true;
    }
    uint8_t U8() {
        if (!Has(1)) return Fail(), 0;
        return mBytes[mPos++];
    }
    uint16_t U16() {
        if (!Has(2)) return Fail(), 0;
        uint16_t v = static_cast<uint16_t>(mBytes[mPos] | (mBytes[mPos + 1] << 8));
        mPos += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4)) return Fail(), 0;
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | mBytes[mPos + i];
        mPos += 4;
        return v;
    }
    int32_t I32() {
        const uint32_t v = U32();
        int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    float F32() {
        const uint32_t bits = U32();
        float out;
        std::memcpy(&out, &bits, sizeof out);
        return out;
    }
    void Floats(float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = F32();
    }
    // A reader over the next n bytes, which this reader steps over; a failed, empty one when they
    // are not there.
    ByteReader Take(size_t n) {
        if (!Has(n)) {
            Fail();
            ByteReader none(nullptr, 0);
            none.mFailed = true;
            return none;
        }
        ByteReader part(mBytes + mPos, n);
        mPos += n;
        return part;
    }

private:
    bool Fail() {
        mFailed = true;
        return false;
    }
    const unsigned char* mBytes;
    size_t mSize;
    size_t mPos;
    bool mFailed;
};
