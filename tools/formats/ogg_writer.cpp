// Ogg Vorbis encoder shared by the data generator and the tests' fixtures.
#include "tools/formats/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include "tools/formats/output_file.h"

namespace {

// Encodes float samples into a complete Ogg Vorbis stream in memory. Samples enter the analysis
// state and come out as blocks, blocks become packets, the stream gathers packets into pages, and
// AppendPage copies each page to the output. The library's states build on one another, so they
// are set up from info to stream and cleared in reverse. WriteOggVorbis goes to the disk only when
// encoding gave bytes.
void AppendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& samples, int channels, int sampleRate,
                                           float quality, uint32_t serial) {
    std::vector<unsigned char> out;
    // Samples must form whole frames: 7 samples for 2 channels give an empty result.
    if (channels < 1 || channels > 8 || sampleRate < 1 || samples.size() % static_cast<size_t>(channels) != 0) {
        return out;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "vellrun_datagen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing after the three header packets ends their page, so that audio starts on a fresh
    // one, as Ogg Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t CHUNK = 4096;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 10000 frames go in as 4096, 4096 and 1808. The next pass finds 0 and announces the end,
        // as the first pass does for empty input.
        const size_t count = frames - done < CHUNK ? frames - done : CHUNK;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                // The library takes one array per channel, so the interleaved samples are split
                // here.
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // One chunk may yield no block or several, so the finished blocks are drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Guarantees that the loop stops even if no page carried the end mark.
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    float quality, uint32_t serial) {
    const std::vector<unsigned char> bytes = EncodeOggVorbis(samples, channels, sampleRate, quality, serial);
    if (bytes.empty()) return false;
    return WriteFileIfChanged(path, bytes);
}
