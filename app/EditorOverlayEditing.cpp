// The editor's overlay editing: drawing the shown frame's bubble and hotspot with the handles of
// the one being edited, dragging them on the preview, and the commands that add or change
// hotspots, chapter headings, deleted marks, styles and zoom regions.
#include <QInputDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <algorithm>

#include "app/EditorController.h"
#include "app/FramePreview.h"
#include "app/WindowHost.h"
#include "editor/FrameOverlays.h"
#include "editor/NewOverlays.h"
#include "editor/StyleDialog.h"
#include "editor/ZoomDialog.h"
#include "project/model/BubbleStyle.h"
#include "project/model/Chapter.h"
#include "project/model/DemoProject.h"
#include "project/model/Hotspot.h"
#include "project/model/TalkBubble.h"

// Strong focus lets the preview take key presses, so Delete and the navigation keys reach the
// filter. With mouse tracking off, Qt sends mouse moves only while a button is held, so every move
// the filter sees belongs to a press.
void CEditorController::WatchPreview(QWidget& preview) {
    preview.setFocusPolicy(Qt::StrongFocus);
    preview.setMouseTracking(false);
    preview.installEventFilter(this);
}

void CEditorController::DrawOverlays(const CFrameInfo& frame, QImage& picture) {
    SOverlayChoice choice;
    choice.bMarkCutText = true;
    // With "&Hide Multiple Objects" on, only the overlay being edited is drawn: the hotspot when
    // m_bEditingHotspot is set, otherwise the bubble.
    if (m_bHideOthers) {
        choice.bHotspot = m_bEditingHotspot;
        choice.bBubble = !m_bEditingHotspot;
    }
    // The returned layout is kept so that HitTestOverlays and SelectionHandles work against what
    // was drawn last.
    m_layout = DrawFrameOverlays(m_window.Project(), frame, picture, choice);
}

SOverlayHandles CEditorController::Handles() const {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    // No handles while nothing is selected, no frame is shown, or the preview is playing.
    if (pFrame == nullptr || !m_bSelected || m_window.Playing()) {
        return {};
    }
    return SelectionHandles(
        *pFrame, m_layout,
        m_bEditingHotspot ? EOverlaySelection::kHotspot : EOverlaySelection::kBubble);
}

void CEditorController::ToggleDeleted() {
    // The flag is flipped between 0 and 1 as one history step on the shown frame.
    Edit("Mark Deleted", [](CFrameRecord& r) { r.m_bDeleted = r.m_bDeleted ? 0 : 1; });
    // When deleted frames are hidden and the shown frame has just become deleted, GoTo moves on
    // from it in the forward direction.
    if (m_bHideDeleted && m_window.ShownFrameRecord() != nullptr &&
        m_window.ShownFrameRecord()->m_bDeleted) {
        GoTo(m_window.ShownFrame(), 1);
    }
}

void CEditorController::ToggleHotspot() {
    const CDemoProject& project = m_window.Project();
    // Both flags are set before the edit, so that Handles then returns the hotspot's handles.
    m_bEditingHotspot = true;
    m_bSelected = true;
    Edit("Hotspot", [&project](CFrameRecord& r) {
        // A frame that already has a hotspot loses it. The rest of this lambda only runs when a
        // hotspot is being switched on.
        if (r.HasHotspot()) {
            r.m_bHotspot = 0;
            return;
        }
        CHotspot::SwitchOn(r, project);
        SRect& rc = r.m_rcHotspot;
        // Any side under 4 pixels counts as having no rectangle. For an 800x600 project the
        // default becomes {300, 225, 500, 375}.
        if (rc.right - rc.left < 4 || rc.bottom - rc.top < 4) {
            // No default rectangle yet: a quarter of the picture in its middle.
            rc = {project.m_nWidth * 3 / 8, project.m_nHeight * 3 / 8, project.m_nWidth * 5 / 8,
                  project.m_nHeight * 5 / 8};
        }
        // This runs on both the old and the default rectangle.
        CentreHotspotOnClick(r, project);
    });
}

void CEditorController::EditChapter() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    // If a panel is already open, it is brought to the front and no second dialog is made.
    if (RaiseOpenDialog()) {
        return;
    }
    auto* pDialog = new QInputDialog(&m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setObjectName("chapterDialog");
    pDialog->setWindowTitle("Chapter Heading");
    pDialog->setLabelText("Chapter heading (empty removes it):");
    pDialog->setTextValue(pFrame->HasChapter() ? QString::fromStdU16String(*pFrame->m_pChapter)
                                               : QString());
    // While the dialog is open, m_pDialog points at it; the finished handler clears it whether the
    // dialog was accepted or not.
    m_pDialog = pDialog;
    connect(pDialog, &QDialog::finished, this, [this, pDialog](int nResult) {
        m_pDialog = nullptr;
        if (nResult != QDialog::Accepted) {
            return;
        }
        // The text is trimmed, so a heading of only spaces becomes empty, and CChapter::Set then
        // receives nullopt, which removes the heading.
        const QString title = pDialog->textValue().trimmed();
        Edit("Chapter", [&title](CFrameRecord& r) {
            CChapter::Set(r,
                          title.isEmpty() ? std::nullopt : std::optional(title.toStdU16String()));
        });
    });
    pDialog->open();
}

void CEditorController::ShowStyle() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    if (RaiseOpenDialog()) {
        return;
    }
    auto* pDialog =
        new CStyleDialog(m_window.Project(), *pFrame,
                         static_cast<int>(m_window.Project().FrameCount()), &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setObjectName("styleDialog");
    m_pDialog = pDialog;
    // pFrame is a raw pointer taken when the dialog opened. The handler first checks, through
    // IndexOf, that the frame still belongs to the project before writing to it.
    connect(pDialog, &QDialog::finished, this, [this, pDialog, pFrame](int nResult) {
        m_pDialog = nullptr;
        if (nResult != QDialog::Accepted || m_window.Project().IndexOf(pFrame) < 0) {
            return;
        }
        CDemoProject& project = m_window.Project();
        // The whole dialog result is copied into the record at once. The old record is kept so
        // that the colour and slider helpers below run only for values the dialog changed, and so
        // that Record can enter the change as one "Style" step.
        const CFrameRecord before = *pFrame;
        const CFrameRecord result = pDialog->Result();
        static_cast<CFrameRecord&>(*pFrame) = result;
        // The last choices become the project's defaults for the next bubble and hotspot.
        if (result.HasTalkBubble()) {
            project.m_nDefaultBubbleStyle = result.m_nBubbleStyle;
            if (result.m_pFont && result.m_pFont != before.m_pFont) {
                project.m_CurrentFont = *result.m_pFont;
            }
            if (result.m_crText != before.m_crText) {
                SetBubbleTextColor(*pFrame, project, result.m_crText);
            }
            if (result.m_crBubble != before.m_crBubble) {
                SetBubbleColor(*pFrame, project, result.m_crBubble);
            }
            if (result.m_crShadow != before.m_crShadow) {
                SetBubbleShadowColor(*pFrame, project, result.m_crShadow);
            }
        }
        if (result.HasHotspot()) {
            // The hotspot's slider stands for either its level or its thickness, depending on
            // UsesLevel. Only that one field is compared with the old record.
            const bool bLevel = CHotspot(result).UsesLevel();
            const int nSlider = bLevel ? result.m_nHotspotLevel : result.m_nHotspotThickness;
            const int nBefore = bLevel ? before.m_nHotspotLevel : before.m_nHotspotThickness;
            if (nSlider != nBefore) {
                CHotspot::SetSliderValue(*pFrame, project, nSlider);
            }
            project.m_nDefaultHotspotStyle = result.m_nHotspotStyle;
            project.m_crDefaultHotspot = result.m_crHotspot;
        }
        Record("Style", *pFrame, before);
    });
    pDialog->open();
}

void CEditorController::SetZoom(int nKind) {
    const CDemoProject& project = m_window.Project();
    const int32_t nWidth = project.m_nWidth;
    const int32_t nHeight = project.m_nHeight;
    // The size the movie is exported at: the preview size of the settings, else two thirds of
    // the recording.
    const int32_t nExportWidth = project.m_Settings.m_nPreviewWidth > 0
                                     ? std::min<int32_t>(project.m_Settings.m_nPreviewWidth, nWidth)
                                     : nWidth * 2 / 3;
    const int32_t nExportHeight =
        project.m_Settings.m_nPreviewHeight > 0
            ? std::min<int32_t>(project.m_Settings.m_nPreviewHeight, nHeight)
            : nHeight * 2 / 3;
    Edit("Zoom", [&](CFrameRecord& r) {
        switch (nKind) {
            // Zooming out clears only the flag. The region stays in the record, so choosing the
            // region again brings it back.
            case kZoomOut:
                r.m_bZoom = 0;
                return;
            case kZoomRegion:
                // The region falls back in order: the frame's own region if both sides are at
                // least 8, then the project's default zoom, then the middle half of the picture
                // ({300, 225, 900, 675} for 1200x900).
                if (r.m_rcZoom.right - r.m_rcZoom.left < 8 ||
                    r.m_rcZoom.bottom - r.m_rcZoom.top < 8) {
                    r.m_rcZoom = project.m_rcDefaultZoom;
                }
                if (r.m_rcZoom.right - r.m_rcZoom.left < 8 ||
                    r.m_rcZoom.bottom - r.m_rcZoom.top < 8) {
                    r.m_rcZoom = {nWidth / 4, nHeight / 4, nWidth * 3 / 4, nHeight * 3 / 4};
                }
                r.m_bZoomFollowMouse = 0;
                break;
            case kZoomExportSize: {
                // The region is centred. For 1200x900 exported at 800x600 it becomes {200, 150,
                // 1000, 750}.
                const int32_t x = (nWidth - nExportWidth) / 2;
                const int32_t y = (nHeight - nExportHeight) / 2;
                r.m_rcZoom = {x, y, x + nExportWidth, y + nExportHeight};
                r.m_bZoomFollowMouse = 0;
                break;
            }
            case kZoomFollow: {
                // The cursor sits at one third of the region's width and height.
                const int32_t cx = r.m_nCursorX == -99999 ? nWidth / 2 : r.m_nCursorX;
                const int32_t cy = r.m_nCursorY == -99999 ? nHeight / 2 : r.m_nCursorY;
                // The clamp keeps the region inside the picture. Its upper bound is never
                // negative, because the export size is at most the recording's size. Example:
                // cursor x 1000 with an export width of 800 gives 1000 - 266 = 734, which is
                // clamped to 400.
                const int32_t x = std::clamp(cx - nExportWidth / 3, 0, nWidth - nExportWidth);
                const int32_t y = std::clamp(cy - nExportHeight / 3, 0, nHeight - nExportHeight);
                r.m_rcZoom = {x, y, x + nExportWidth, y + nExportHeight};
                r.m_bZoomFollowMouse = 1;
                break;
            }
            // An unknown kind returns before the zoom flag is set, so the record keeps its values.
            default:
                return;
        }
        r.m_bZoom = 1;
    });
}

void CEditorController::ShowZoomSettings() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    if (RaiseOpenDialog()) {
        return;
    }
    auto* pDialog = new CZoomDialog(*pFrame, m_window.Project().m_nWidth,
                                    m_window.Project().m_nHeight, &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pDialog = pDialog;
    connect(pDialog, &QDialog::finished, this, [this, pDialog](int nResult) {
        m_pDialog = nullptr;
        if (nResult == QDialog::Accepted) {
            // The dialog writes its values straight into the record inside the history step.
            Edit("Zoom", [pDialog](CFrameRecord& r) { pDialog->Apply(r); });
        }
    });
    pDialog->open();
}

// Converts a point on the preview widget into picture pixels by scaling its offset from the
// picture rectangle. Example: a 1600-pixel-wide picture drawn 800 wide at x = 100 maps widget x
// 500 to 400 * 1600 / 800 = 800. Points outside the rectangle are not clamped.
QPoint CEditorController::ToPicture(QWidget& preview, const QPoint& pos) const {
    const auto& view = static_cast<CFramePreview&>(preview);
    const QRect r = view.PictureRect();
    const QSize size = view.Picture().size();
    // An empty rectangle or picture gives (0, 0) and avoids dividing by zero.
    if (r.isEmpty() || size.isEmpty()) {
        return {};
    }
    // The products are taken in 64 bits before dividing, so large pictures cannot overflow int.
    return {static_cast<int>(static_cast<int64_t>(pos.x() - r.x()) * size.width() / r.width()),
            static_cast<int>(static_cast<int64_t>(pos.y() - r.y()) * size.height() / r.height())};
}

bool CEditorController::MousePress(QWidget& preview, const QPoint& pos, bool bShift) {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || m_window.Playing()) {
        return false;
    }
    const auto& view = static_cast<CFramePreview&>(preview);
    const QRect r = view.PictureRect();
    // Handles are six screen pixels wide whatever the scale.
    const int32_t nTolerance =
        r.width() > 0 ? std::max(2, 6 * view.Picture().width() / r.width()) : 6;
    const QPoint at = ToPicture(preview, pos);
    m_dragPart = HitTestOverlays(*pFrame, m_layout, at.x(), at.y(), nTolerance, bShift);
    // A click that hits nothing drops the selection, redrawing only if something was selected, and
    // returns false so the event goes on to the preview.
    if (m_dragPart == EDragPart::kNone) {
        if (m_bSelected) {
            m_bSelected = false;
            m_window.RedrawOverlays();
        }
        return false;
    }
    m_bSelected = true;
    m_dragStart = at;
    // Every part except the bubble, its pointer tip and a new pointer counts as a hotspot part.
    m_bEditingHotspot = m_dragPart != EDragPart::kBubble && m_dragPart != EDragPart::kPointerTip &&
                        m_dragPart != EDragPart::kNewPointer;
    // The record before the drag is kept. Each move is computed from it and the total offset since
    // the press, so small steps do not add up errors; it is also the undo state that Record uses.
    m_dragBefore = *pFrame;
    m_pDragFrame = pFrame;
    m_window.RedrawOverlays();
    return true;
}

void CEditorController::MouseMove(QWidget& preview, const QPoint& pos) {
    // Moves are ignored once the shown frame is no longer the one the drag started on.
    if (m_dragPart == EDragPart::kNone || m_pDragFrame != m_window.ShownFrameRecord()) {
        return;
    }
    const QPoint at = ToPicture(preview, pos);
    static_cast<CFrameRecord&>(*m_pDragFrame) =
        DragOverlay(m_dragBefore, m_dragPart, m_dragStart.x(), m_dragStart.y(),
                    at.x() - m_dragStart.x(), at.y() - m_dragStart.y());
    m_window.RedrawOverlays();
}

void CEditorController::MouseRelease() {
    if (m_dragPart == EDragPart::kNone || m_pDragFrame == nullptr) {
        return;
    }
    // Only the bubble position, the pointer position and the hotspot rectangle are compared. A
    // press without a move that changes one of these adds no history step.
    const bool bMoved = m_pDragFrame->m_nBubbleX != m_dragBefore.m_nBubbleX ||
                        m_pDragFrame->m_nBubbleY != m_dragBefore.m_nBubbleY ||
                        m_pDragFrame->m_nPointerX != m_dragBefore.m_nPointerX ||
                        m_pDragFrame->m_nPointerY != m_dragBefore.m_nPointerY ||
                        !(m_pDragFrame->m_rcHotspot == m_dragBefore.m_rcHotspot);
    const EDragPart part = m_dragPart;
    // The drag ends here whether or not anything moved.
    m_dragPart = EDragPart::kNone;
    if (bMoved) {
        const bool bBubble = part == EDragPart::kBubble || part == EDragPart::kPointerTip ||
                             part == EDragPart::kNewPointer;
        Record(bBubble ? "Move Talk Bubble" : "Move Hotspot", *m_pDragFrame, m_dragBefore);
    }
    m_pDragFrame = nullptr;
}

bool CEditorController::eventFilter(QObject* pObject, QEvent* pEvent) {
    auto* pPreview = qobject_cast<QWidget*>(pObject);
    if (pPreview == nullptr) {
        return false;
    }
    switch (pEvent->type()) {
        // The second press of a quick double click comes as a double click.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            // The preview takes focus on any click so that the keys go to it afterwards.
            pPreview->setFocus(Qt::MouseFocusReason);
            if (pMouse->button() == Qt::LeftButton) {
                // A left press is consumed only when it hits an overlay, as MousePress returns;
                // otherwise the preview also gets the event.
                return MousePress(*pPreview, pMouse->position().toPoint(),
                                  pMouse->modifiers() & Qt::ShiftModifier);
            }
            return false;
        }
        case QEvent::MouseMove:
            if (m_dragPart != EDragPart::kNone) {
                MouseMove(*pPreview, static_cast<QMouseEvent*>(pEvent)->position().toPoint());
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (m_dragPart != EDragPart::kNone) {
                // The release position is applied as a last move before the drag is recorded, so
                // the final point is not lost.
                MouseMove(*pPreview, static_cast<QMouseEvent*>(pEvent)->position().toPoint());
                MouseRelease();
                return true;
            }
            return false;
        case QEvent::KeyPress: {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            // Delete with no modifier marks the frame deleted or undeleted. Every other key goes
            // to frame navigation, which reports whether it used the key.
            if (pKey->key() == Qt::Key_Delete && pKey->modifiers() == Qt::NoModifier) {
                ToggleDeleted();
                return true;
            }
            return HandleNavigationKey(*pKey);
        }
        default:
            return false;
    }
}
