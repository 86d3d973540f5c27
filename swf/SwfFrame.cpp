/*
 * Collects one frame's tags in order. Objects add their own tags through AddObject, RemoveObject
 * and MoveObject. Actions gather in one lazily made DoAction, owned by m_pOpenActions until
 * CloseActions moves it into the tag list at that point.
 */
#include "swf/SwfFrame.h"

#include <memory>

#include "swf/SwfAction.h"
#include "swf/SwfActionList.h"
#include "swf/SwfMovie.h"
#include "swf/SwfObject.h"
#include "swf/SwfSimpleTags.h"

CSwfFrame::CSwfFrame(CSwfMovie& movie) : m_movie(movie) {}

CSwfFrame::~CSwfFrame() = default;

CSwfDoAction& CSwfFrame::Actions() {
    // m_pActions keeps pointing at the block after it has moved into m_tags, so later steps still
    // append to it and a frame never gets a second block.
    if (m_pActions == nullptr) {
        m_pOpenActions = std::make_unique<CSwfDoAction>();
        m_pActions = m_pOpenActions.get();
    }
    return *m_pActions;
}

void CSwfFrame::AddAction(std::unique_ptr<CSwfAction> step) {
    step->AppendTo(Actions());
}

void CSwfFrame::CloseActions() {
    if (m_pOpenActions) {
        m_tags.Add(std::move(m_pOpenActions));
    }
}

void CSwfFrame::AddObject(CSwfObject& object) {
    m_movie.RegisterObject(object);
    object.AddToFrame(m_tags, m_movie);
}

void CSwfFrame::RemoveObject(CSwfObject& object) {
    object.RemoveFromFrame(m_tags, m_movie);
}

bool CSwfFrame::MoveObject(CSwfObject& object) {
    return object.MoveInFrame(m_tags, m_movie);
}

void CSwfFrame::SetBackgroundColor(uint32_t colorref) {
    // The low byte is red: 0x00336699 gives R 0x99, G 0x66, B 0x33.
    m_tags.Add(std::make_unique<CSwfSetBackgroundColor>(
        CSwfColor(static_cast<uint8_t>(colorref), static_cast<uint8_t>(colorref >> 8),
                  static_cast<uint8_t>(colorref >> 16))));
}
