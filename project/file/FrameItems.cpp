/*
 * Stores and reads the variable-length items that follow a frame record, including its talk-bubble
 * animation. Writing and reading walk the items in one fixed order and handle an item only when
 * the record marks it present, so the two functions must change together. The lengths stored in
 * the record, not the items, tell the reader how much to take. Texts are UTF-16 little-endian, or
 * 8-bit in older files, and pictures are blocks that keep a length prefix in memory. Each read
 * checks its length against what remains in the file before it allocates.
 */
#include "project/file/FrameItems.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/TextCodec.h"
#include "project/store/StoreReader.h"
#include "project/store/StoreWriter.h"

namespace {

// Written first; ReadBubbleAnimation reads only the sections up to the format it finds, so fields
// from later formats keep the values they had.
constexpr int kAnimationFormat = 3;

// Writes min(units, text size) code units, so a stored length larger than the text would leave the
// reader expecting more than was written; the length has to match the text.
void WriteUtf16(CStoreWriter& out, const std::u16string& text, std::int64_t units) {
    for (std::int64_t i = 0; i < units && i < static_cast<std::int64_t>(text.size()); ++i) {
        out.I16(static_cast<std::int16_t>(text[static_cast<std::size_t>(i)]));
    }
}

void WriteBytes(CStoreWriter& out, const std::string& text, std::int64_t bytes) {
    // A negative length writes nothing, and a length past the string's end is cut to its size.
    std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(0, bytes));
    out.Bytes(text.data(), std::min(n, text.size()));
}

void WriteBlock(CStoreWriter& out, const std::vector<std::uint8_t>& block) {
    // The block carries its own length prefix; the stored prefix is always the true length.
    std::size_t body = block.size() >= 4 ? block.size() - 4 : 0;
    out.U32(static_cast<std::uint32_t>(body));
    if (body > 0) {
        out.Bytes(block.data() + 4, body);
    }
}

bool ReadUtf16(CStoreReader& in, std::int64_t units, bool b8Bit, std::u16string& text) {
    if (units < 0) {
        in.Fail();
        return false;
    }
    // Eight-bit text takes one byte per unit, otherwise two; the check against Remaining comes
    // before Bytes so a damaged length cannot allocate more than the file holds.
    std::uint64_t bytes = static_cast<std::uint64_t>(units) * (b8Bit ? 1 : 2);
    if (bytes > in.Remaining()) {
        in.Fail();
        return false;
    }
    std::vector<std::uint8_t> raw;
    if (!in.Bytes(raw, static_cast<std::size_t>(bytes))) {
        return false;
    }
    if (b8Bit) {
        text = FromWindows1252(
            std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
        return true;
    }
    text.resize(static_cast<std::size_t>(units));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each unit is two bytes, low byte first: 0x41 0x00 gives 'A'.
        text[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    return true;
}

bool ReadText(CStoreReader& in, std::int64_t bytes, std::string& text) {
    if (bytes < 0 || static_cast<std::uint64_t>(bytes) > in.Remaining()) {
        in.Fail();
        return false;
    }
    text.resize(static_cast<std::size_t>(bytes));
    return in.Bytes(text.data(), text.size());
}

bool ReadBlock(CStoreReader& in, std::vector<std::uint8_t>& block) {
    std::uint32_t length = 0;
    if (!in.U32(length) || length > in.Remaining()) {
        in.Fail();
        return false;
    }
    // Rebuilds the little-endian prefix that WriteBlock dropped, so the block reads back as it was
    // in memory: a stored length of 6 gives 06 00 00 00 followed by the six body bytes.
    block.assign(4, 0);
    for (int i = 0; i < 4; ++i) {
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    block.resize(4 + static_cast<std::size_t>(length));
    return in.Bytes(block.data() + 4, length);
}

}  // namespace

void WriteBubbleAnimation(CStoreWriter& out, const CBubbleAnimation& a) {
    out.Int(kAnimationFormat);
    for (std::int32_t v : a.m_nSettings) {
        out.Int(v);
    }
    for (const auto& c : a.m_Channels) {
        out.Int(1);
        out.Int(c.m_nValues[0]);
        out.Int(c.m_nValues[1]);
        out.Float(c.m_fValue);
        out.Int(c.m_nValues[2]);
        out.Int(c.m_nValues[3]);
    }
    for (std::int32_t v : a.m_nFurther) {
        out.Int(v);
    }
}

// The individual reads are not checked; the result is the reader's Ok() after all of them.
bool ReadBubbleAnimation(CStoreReader& in, CBubbleAnimation& a) {
    std::int32_t format = 0;
    if (!in.Int(format)) {
        return false;
    }
    if (format >= 1) {
        for (std::int32_t& v : a.m_nSettings) {
            in.Int(v);
        }
        for (auto& c : a.m_Channels) {
            std::int32_t present = 0;
            // A channel whose flag is zero, or cannot be read, keeps its previous values.
            if (in.Int(present) && present > 0) {
                double factor = 0;
                in.Int(c.m_nValues[0]);
                in.Int(c.m_nValues[1]);
                in.Float(factor);
                in.Int(c.m_nValues[2]);
                in.Int(c.m_nValues[3]);
                // The factor is stored as a double and narrowed to the float field.
                c.m_fValue = static_cast<float>(factor);
            }
        }
    }
    if (format >= 2) {
        in.Int(a.m_nFurther[0]);
        in.Int(a.m_nFurther[1]);
    }
    if (format >= 3) {
        in.Int(a.m_nFurther[2]);
    }
    return in.Ok();
}

// Presence is decided by the same members ReadFrameItems tests, in the same order; the sound's
// relative name is written only inside the sound's branch.
void WriteFrameItems(CStoreWriter& out, const CFrameRecord& f) {
    if (f.m_pFont) {
        std::array<std::uint8_t, kLogFontSize> font{};
        f.m_pFont->Write(font);
        out.Bytes(font.data(), font.size());
    }
    if (f.m_pFormat) {
        WriteUtf16(out, *f.m_pFormat, f.m_nFormatLen);
    }
    if (f.m_pText) {
        WriteUtf16(out, *f.m_pText, f.m_nTextLen);
    }
    if (f.m_pChapter) {
        WriteUtf16(out, *f.m_pChapter, f.m_nChapterLen);
    }
    if (f.m_pPicture && !f.m_bPictureUndone) {
        WriteBlock(out, *f.m_pPicture);
    }
    if (f.m_pszSound) {
        WriteBytes(out, *f.m_pszSound, f.m_nSoundLen);
        if (f.m_pszSoundRel) {
            WriteBytes(out, *f.m_pszSoundRel, f.m_nSoundRelLen);
        }
    }
    if (f.m_pszHotspotUrl) {
        WriteBytes(out, *f.m_pszHotspotUrl, f.m_nHotspotUrlLen);
    }
    if (f.m_pszHotspotTarget) {
        WriteBytes(out, *f.m_pszHotspotTarget, f.m_nHotspotTargetLen);
    }
    if (f.m_pszFrameUrl) {
        WriteBytes(out, *f.m_pszFrameUrl, f.m_nFrameUrlLen);
    }
    if (f.m_pszFrameTarget) {
        WriteBytes(out, *f.m_pszFrameTarget, f.m_nFrameTargetLen);
    }
    if (f.m_pszHotspotImage) {
        WriteBytes(out, *f.m_pszHotspotImage, f.m_nHotspotImageLen);
    }
    if (f.m_pPanPicture) {
        WriteBlock(out, *f.m_pPanPicture);
    }
    if (f.m_pBubbleAnimation) {
        WriteBubbleAnimation(out, *f.m_pBubbleAnimation);
    }
    if (f.m_pSpeech) {
        // The speech text carries its own count instead of a record length, and it is always
        // UTF-16 whatever the file's version.
        out.I32(static_cast<std::int32_t>(f.m_pSpeech->size()));
        WriteUtf16(out, *f.m_pSpeech, static_cast<std::int64_t>(f.m_pSpeech->size()));
    }
}

bool ReadFrameItems(CStoreReader& in, CFrameRecord& f, bool b8BitTexts) {
    // The record image only marks the font present; the stored bytes replace it here, and the old
    // value stays when they cannot be read.
    if (f.m_pFont) {
        std::array<std::uint8_t, kLogFontSize> font{};
        if (in.Bytes(font.data(), font.size())) {
            f.m_pFont = CLogFont::Read(font);
        }
    }
    if (f.m_pFormat) {
        ReadUtf16(in, f.m_nFormatLen, b8BitTexts, *f.m_pFormat);
    }
    if (f.m_pText) {
        ReadUtf16(in, f.m_nTextLen, b8BitTexts, *f.m_pText);
    }
    if (f.m_pChapter) {
        ReadUtf16(in, f.m_nChapterLen, b8BitTexts, *f.m_pChapter);
    }
    if (f.m_pPicture) {
        ReadBlock(in, *f.m_pPicture);
    }
    if (f.m_pszSound) {
        ReadText(in, f.m_nSoundLen, *f.m_pszSound);
        if (f.m_pszSoundRel) {
            ReadText(in, f.m_nSoundRelLen, *f.m_pszSoundRel);
        }
    } else {
        // A relative sound name without a sound is dropped, matching the writer, which stores one
        // only after the sound.
        f.m_pszSoundRel.reset();
    }
    if (f.m_pszHotspotUrl) {
        ReadText(in, f.m_nHotspotUrlLen, *f.m_pszHotspotUrl);
    }
    if (f.m_pszHotspotTarget) {
        ReadText(in, f.m_nHotspotTargetLen, *f.m_pszHotspotTarget);
    }
    if (f.m_pszFrameUrl) {
        ReadText(in, f.m_nFrameUrlLen, *f.m_pszFrameUrl);
    }
    if (f.m_pszFrameTarget) {
        ReadText(in, f.m_nFrameTargetLen, *f.m_pszFrameTarget);
    }
    if (f.m_pszHotspotImage) {
        ReadText(in, f.m_nHotspotImageLen, *f.m_pszHotspotImage);
    }
    if (f.m_pPanPicture) {
        ReadBlock(in, *f.m_pPanPicture);
    }
    if (f.m_pBubbleAnimation) {
        ReadBubbleAnimation(in, *f.m_pBubbleAnimation);
    }
    if (f.m_pSpeech) {
        std::int32_t count = 0;
        if (in.I32(count)) {
            // Passing false reads two bytes per unit even in files whose other texts are 8-bit.
            ReadUtf16(in, count, false, *f.m_pSpeech);
        }
    }
    // As in ReadBubbleAnimation, item results are not checked one by one; any failure shows in the
    // reader's Ok().
    return in.Ok();
}
