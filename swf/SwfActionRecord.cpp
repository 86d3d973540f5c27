/*
 * Serializes action records into a bit writer. A single-byte record writes only its code; every
 * other record writes a header (code, then a 16-bit payload length) followed by its payload.
 * Length() measures any record by writing it into a throwaway writer. Strings are written as their
 * bytes plus a terminating zero, and the constructors cut text beforehand so that every payload
 * stays within kMaxPayload.
 */
#include "swf/SwfActionRecord.h"

#include <bit>

#include "swf/SwfBitWriter.h"
#include "swf/SwfString.h"

namespace {

// Each string costs its byte count plus one for the terminator, which is why the length sums below
// add 1 per string.
void WriteString(CSwfBitWriter& writer, const std::string& s) {
    for (char c : s) {
        writer.WriteU8(uint8_t(c));
    }
    writer.WriteU8(0);
}

// The string as movie text, cut to the room a record has without splitting a character.
std::string Cut(const std::string& s, size_t room) {
    return CutUtf8(SwfUtf8(s), room);
}

// `length` counts only the payload, not these three header bytes.
void WriteHeader(CSwfBitWriter& writer, uint8_t code, size_t length) {
    writer.WriteU8(code);
    writer.WriteU16(uint32_t(length));
}

}  // namespace

// Because the length comes from an actual write, it always matches what Write emits, whichever
// record type this is.
uint32_t CSwfActionRecord::Length() const {
    CSwfBitWriter scratch;
    Write(scratch);
    return uint32_t(scratch.TotalLength());
}

void CSwfActionSimple::Write(CSwfBitWriter& writer) const {
    writer.WriteU8(m_nCode);
}

void CSwfActionGotoFrame::Write(CSwfBitWriter& writer) const {
    WriteHeader(writer, kActionGotoFrame, 2);
    writer.WriteU16(m_nFrame);
}

// The target is cut first, to under half the room. The URL gets what remains after both
// terminators and the target: a target of t bytes leaves kMaxPayload - 2 - t, so url + 1 + target
// + 1 never exceeds kMaxPayload.
CSwfActionGetUrl::CSwfActionGetUrl(std::string url, std::string target)
    : m_strTarget(Cut(target, kMaxPayload / 2 - 1)) {
    m_strUrl = Cut(url, kMaxPayload - 2 - m_strTarget.size());
}

void CSwfActionGetUrl::Write(CSwfBitWriter& writer) const {
    WriteHeader(writer, kActionGetUrl, m_strUrl.size() + 1 + m_strTarget.size() + 1);
    WriteString(writer, m_strUrl);
    WriteString(writer, m_strTarget);
}

CSwfActionSetTarget::CSwfActionSetTarget(std::string name)
    : m_strName(Cut(name, kMaxPayload - 1)) {}

void CSwfActionSetTarget::Write(CSwfBitWriter& writer) const {
    WriteHeader(writer, kActionSetTarget, m_strName.size() + 1);
    WriteString(writer, m_strName);
}

// A string payload is a type byte, the text and its terminator, hence the room kMaxPayload - 2.
std::unique_ptr<CSwfActionPush> CSwfActionPush::String(std::string value) {
    return std::unique_ptr<CSwfActionPush>(
        new CSwfActionPush(EType::String, Cut(value, kMaxPayload - 2), 0));
}

std::unique_ptr<CSwfActionPush> CSwfActionPush::Float(float value) {
    return std::unique_ptr<CSwfActionPush>(
        new CSwfActionPush(EType::Float, {}, std::bit_cast<uint32_t>(value)));
}

std::unique_ptr<CSwfActionPush> CSwfActionPush::Integer(int32_t value) {
    return std::unique_ptr<CSwfActionPush>(
        new CSwfActionPush(EType::Integer, {}, static_cast<uint32_t>(value)));
}

// Float and integer pushes share one layout: a type byte and 32 raw bits, 5 bytes in all. Floats
// are stored bit for bit through bit_cast.
void CSwfActionPush::Write(CSwfBitWriter& writer) const {
    if (m_eType == EType::String) {
        WriteHeader(writer, kActionPush, m_strValue.size() + 2);
        writer.WriteU8(uint8_t(m_eType));
        WriteString(writer, m_strValue);
        return;
    }
    WriteHeader(writer, kActionPush, 5);
    writer.WriteU8(uint8_t(m_eType));
    writer.WriteU32(m_nBits);
}

void CSwfActionBranch::Write(CSwfBitWriter& writer) const {
    WriteHeader(writer, m_nCode, 2);
    // Only the low 16 bits of the offset are written, so a negative offset goes out as its
    // two's-complement pattern.
    writer.WriteU16(uint16_t(m_nOffset));
}

void CSwfActionByte::Write(CSwfBitWriter& writer) const {
    WriteHeader(writer, m_nCode, 1);
    writer.WriteU8(m_nValue);
}
