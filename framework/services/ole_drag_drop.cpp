/*
 * Carries a drag from its start to the delivery of its data. On the source side, the data object
 * answers from formats and media fixed at creation, while the drop source decides whether the drag
 * goes on and moves its picture. On the target side, DragEnter gathers the offered formats and
 * leaves a flag for DragOver, which gets no data object; Drop gathers them again, lets the
 * delegate choose one and has ReadDrop deliver it. The four object classes start with one
 * reference, owned by whoever created them, and live until the last Release.
 */
#include "framework/services/ole_drag_drop.h"

#include <algorithm>
#include <limits>
#include <new>

#include "framework/services/clp_brd_format_manager.h"

using namespace hmp::platform;

namespace {

// A dragged object from another program could list formats without end; the views never
// offer more than a handful.
constexpr int kMaxEnumeratedFormats = 1024;

// Shared QueryInterface: an object answers to the base interface and to the one named by `own`.
// Any other id clears *out, so the caller is not left with a stale pointer.
template <typename Self>
HRESULT AnswerQuery(Self* self, Iid own, Iid iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    if (iid == Iid::kUnknown || iid == own) {
        *out = self;
        // The pointer handed out counts as a new reference, which the caller must give back with
        // Release.
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

FORMATETC AskFor(uint32_t format, uint32_t tymed) {
    FORMATETC f;
    f.cfFormat = format;
    f.dwAspect = DVASPECT_CONTENT;
    // An index of -1 asks for the whole content and not for a single page or part.
    f.lindex = -1;
    f.tymed = tymed;
    return f;
}

// Asks for one format: QueryGetData first, then GetData. True with the medium when both agree
// and the medium carries a block.
bool Fetch(IDataObject* data, uint32_t format, uint32_t tymed, STGMEDIUM* medium) {
    const FORMATETC ask = AskFor(format, tymed);
    if (data->QueryGetData(ask) != S_OK) {
        return false;
    }
    if (data->GetData(ask, medium) != S_OK) {
        return false;
    }
    // Success without a block is turned into a refusal and released here, so callers release the
    // medium only after a true result.
    if (!medium->hGlobal) {
        ReleaseStgMedium(medium);
        return false;
    }
    return true;
}

}  // namespace

// Control asks for a copy and wins over Shift, which asks for a move. A wish the source does not
// allow falls back to the default, move before copy: Control with only a move allowed gives a
// move.
uint32_t ComputeDropEffect(uint32_t keyState, uint32_t allowed) {
    uint32_t effect = 0;
    if (keyState & MK_CONTROL) {
        effect = allowed & DROPEFFECT_COPY;
    } else if (keyState & MK_SHIFT) {
        effect = allowed & DROPEFFECT_MOVE;
    }
    if (effect == 0) {
        if (allowed & DROPEFFECT_MOVE) {
            effect = DROPEFFECT_MOVE;
        } else if (allowed & DROPEFFECT_COPY) {
            effect = DROPEFFECT_COPY;
        } else {
            effect = DROPEFFECT_NONE;
        }
    }
    return effect;
}

// ---- drop source

HRESULT CreateOleDropSource(CWZROLEDropSource** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) CWZROLEDropSource();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A picture still on screen ends with the last reference, so the drag needs no separate clean-up
// call.
CWZROLEDropSource::~CWZROLEDropSource() {
    EndDragImage();
}

HRESULT CWZROLEDropSource::QueryInterface(Iid iid, void** out) {
    return AnswerQuery(this, Iid::kDropSource, iid, out);
}

uint32_t CWZROLEDropSource::AddRef() {
    return ++refs_;
}

uint32_t CWZROLEDropSource::Release() {
    // The last reference deletes the object, as the object model requires.
    const uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    // Answered from the local value, because refs_ no longer exists once the object has deleted
    // itself.
    return left;
}

void CWZROLEDropSource::EndDragImage() {
    if (image_) {
        image_->EndDrag();
        image_.reset();
    }
}

// Replaces any earlier picture. The old one ends first, so a false result leaves no picture at
// all.
bool CWZROLEDropSource::BeginDragImage(const ArgbImage& bitmap) {
    EndDragImage();
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        return false;
    }
    std::unique_ptr<IDragImage> image = DragDropSystem().CreateDragImage(bitmap);
    if (!image) {
        return false;
    }
    imageWidth_ = bitmap.width;
    imageHeight_ = bitmap.height;
    POINTL cursor;
    DragDropSystem().GetCursorPos(&cursor);
    // Half the size is taken off to centre the picture: with the cursor at (200, 100), a 64 by 48
    // bitmap gets its corner at (168, 76).
    lastX_ = cursor.x - imageWidth_ / 2;
    lastY_ = cursor.y - imageHeight_ / 2;
    image->BeginDrag(POINTL{lastX_, lastY_});
    // Stored only after BeginDrag, so a non-null image_ means a drag image that has begun and that
    // EndDragImage must end.
    image_ = std::move(image);
    return true;
}

void CWZROLEDropSource::ShowDragImage(WindowHandle) {
    if (image_) {
        image_->DragShow(true);
    }
}

void CWZROLEDropSource::HideDragImage(WindowHandle) {
    if (image_) {
        image_->DragShow(false);
    }
}

// Escape is tested before the button, so pressing it while letting go cancels the drag and does
// not drop. S_OK keeps the drag going.
HRESULT CWZROLEDropSource::QueryContinueDrag(bool escapePressed, uint32_t keyState) {
    if (escapePressed) {
        return DRAGDROP_S_CANCEL;
    }
    if (!(keyState & MK_LBUTTON)) {
        return DRAGDROP_S_DROP;
    }
    POINTL cursor;
    // The picture follows the cursor from here, since the drag loop calls this method again and
    // again. If the position cannot be read, the picture stays where it was.
    if (image_ && DragDropSystem().GetCursorPos(&cursor)) {
        lastX_ = cursor.x - imageWidth_ / 2;
        lastY_ = cursor.y - imageHeight_ / 2;
        image_->DragMove(POINTL{lastX_, lastY_});
    }
    return S_OK;
}

HRESULT CWZROLEDropSource::GiveFeedback(uint32_t) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- data object

HRESULT CreateOleDataObject(const FORMATETC* formats, const STGMEDIUM* media, int32_t count,
                            IDataObject** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    // An empty object is allowed: with a count of 0 both arrays may be null.
    if (count < 0 || (count > 0 && (formats == nullptr || media == nullptr))) {
        *out = nullptr;
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) CWZROLEDataObject(formats, media, count);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The two arrays run in parallel: the medium at index i belongs to the format at index i, and
// GetData relies on that.
CWZROLEDataObject::CWZROLEDataObject(const FORMATETC* formats, const STGMEDIUM* media,
                                     int32_t count)
    : count_(count) {
    formats_.assign(formats, formats + count);
    media_.assign(media, media + count);
}

HRESULT CWZROLEDataObject::QueryInterface(Iid iid, void** out) {
    return AnswerQuery(this, Iid::kDataObject, iid, out);
}

uint32_t CWZROLEDataObject::AddRef() {
    return ++refs_;
}

uint32_t CWZROLEDataObject::Release() {
    // The last reference deletes the object, as the object model requires.
    const uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// The index of the first entry that fits, or -1. The requested tymed is a mask, so one shared bit
// is enough; lindex and the target device are not compared. Of two entries that both fit, the
// earlier one wins.
int32_t CWZROLEDataObject::Find(const FORMATETC& format) const {
    for (int32_t i = 0; i < count_; ++i) {
        const FORMATETC& e = formats_[static_cast<size_t>(i)];
        if ((format.tymed & e.tymed) != 0 && format.cfFormat == e.cfFormat &&
            format.dwAspect == e.dwAspect) {
            return i;
        }
    }
    return -1;
}

HRESULT CWZROLEDataObject::GetData(const FORMATETC& format, STGMEDIUM* medium) {
    if (medium == nullptr) {
        return E_INVALIDARG;
    }
    const int32_t i = Find(format);
    if (i < 0) {
        return DV_E_FORMATETC;
    }
    const FORMATETC& entry = formats_[static_cast<size_t>(i)];
    medium->tymed = entry.tymed;
    medium->pUnkForRelease = nullptr;
    // Cleared before the medium type is checked, so a refused entry does not leave the receiver
    // with an old block.
    medium->hGlobal.reset();
    if (entry.tymed != TYMED_HGLOBAL) {
        return DV_E_FORMATETC;
    }
    // The receiver gets a private copy it may keep after the drag.
    const DataBlock& source = media_[static_cast<size_t>(i)].hGlobal;
    // An entry without data yields an empty block and not a null one, so the receiver sees success
    // with a size of 0.
    auto copy = std::make_shared<std::vector<uint8_t>>();
    if (source) {
        *copy = *source;
    }
    medium->hGlobal = std::move(copy);
    return S_OK;
}

HRESULT CWZROLEDataObject::GetDataHere(const FORMATETC&, STGMEDIUM*) {
    return DV_E_FORMATETC;
}

HRESULT CWZROLEDataObject::QueryGetData(const FORMATETC& format) {
    return Find(format) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT CWZROLEDataObject::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC* out) {
    if (out != nullptr) {
        // The target device is cleared even though the call is refused, so the caller finds no
        // stale device there.
        out->ptd.reset();
    }
    return E_NOTIMPL;
}

// The contents are set through the constructor alone, which is also why EnumFormatEtc lists
// formats for reading only.
HRESULT CWZROLEDataObject::SetData(const FORMATETC&, STGMEDIUM*, bool) {
    return E_NOTIMPL;
}

HRESULT CWZROLEDataObject::EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) {
    if (direction != DATADIR_GET) {
        return E_NOTIMPL;
    }
    // With no formats this answers E_INVALIDARG and creates no enumerator; CollectFormats takes
    // that as nothing offered.
    return CreateOleEnumFormatEtc(static_cast<uint32_t>(count_), formats_.data(), out);
}

// No notification links are kept, so the three advise methods give the same refusal.
HRESULT CWZROLEDataObject::DAdvise(const FORMATETC&, uint32_t, IUnknown*, uint32_t*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CWZROLEDataObject::DUnadvise(uint32_t) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CWZROLEDataObject::EnumDAdvise(IUnknown**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---- format enumerator

HRESULT CreateOleEnumFormatEtc(uint32_t count, const FORMATETC* formats, IEnumFORMATETC** out) {
    if (count == 0 || formats == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    // Each FORMATETC owns its target device, so the copy duplicates them.
    *out =
        new (std::nothrow) CQMOLEEnumFormatEtc(std::vector<FORMATETC>(formats, formats + count), 0);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQMOLEEnumFormatEtc::QueryInterface(Iid iid, void** out) {
    return AnswerQuery(this, Iid::kEnumFormatEtc, iid, out);
}

uint32_t CQMOLEEnumFormatEtc::AddRef() {
    return ++refs_;
}

uint32_t CQMOLEEnumFormatEtc::Release() {
    // The last reference deletes the object, as the object model requires.
    const uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Copies up to `count` entries and moves the position past them. S_FALSE marks a short answer:
// with 3 formats, a first call for 5 copies 3, reports 3 and returns S_FALSE.
HRESULT CQMOLEEnumFormatEtc::Next(uint32_t count, FORMATETC* formats, uint32_t* fetched) {
    if (count == 0 || formats == nullptr) {
        return E_INVALIDARG;
    }
    uint32_t copied = 0;
    while (copied < count && index_ < formats_.size()) {
        formats[copied++] = formats_[static_cast<size_t>(index_++)];
    }
    if (fetched != nullptr) {
        *fetched = copied;
    }
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CQMOLEEnumFormatEtc::Skip(uint32_t count) {
    // The position may pass the end. With 3 formats and the position at 2, skipping 1 gives 3 and
    // S_OK, while skipping 2 gives 4 and S_FALSE; Next then copies nothing until Reset.
    index_ += count;
    return index_ > formats_.size() ? S_FALSE : S_OK;
}

HRESULT CQMOLEEnumFormatEtc::Reset() {
    index_ = 0;
    return S_OK;
}

// The copy starts at the current position, not at the beginning, and then moves independently.
HRESULT CQMOLEEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) CQMOLEEnumFormatEtc(formats_, index_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// ---- drop target

HRESULT RegisterOleDropTarget(WindowHandle window, CWZROLEDropTarget** target,
                              IZRDragNDropDelegate* delegate) {
    if (target == nullptr) {
        return E_INVALIDARG;
    }
    // Keeps a second call from replacing the target, whose reference would then be lost.
    if (*target != nullptr) {
        return S_OK;
    }
    auto* created = new (std::nothrow) CWZROLEDropTarget(window, delegate);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The external lock is taken before registration, and RevokeOleDropTarget undoes the two in
    // the opposite order. The creation reference stays with the caller's variable.
    DragDropSystem().LockObjectExternal(created, true, false);
    const HRESULT result = DragDropSystem().RegisterDragDrop(window, created);
    *target = created;
    return result;
}

uint32_t RevokeOleDropTarget(WindowHandle window, CWZROLEDropTarget** target) {
    if (target == nullptr || *target == nullptr) {
        return 0;
    }
    CWZROLEDropTarget* held = *target;
    DragDropSystem().RevokeDragDrop(window);
    DragDropSystem().LockObjectExternal(held, false, true);
    *target = nullptr;
    // Gives up the creation reference, through the local pointer because the caller's variable is
    // already null. The target survives this if another holder still has a reference.
    return held->Release();
}

HRESULT CWZROLEDropTarget::QueryInterface(Iid iid, void** out) {
    return AnswerQuery(this, Iid::kDropTarget, iid, out);
}

uint32_t CWZROLEDropTarget::AddRef() {
    return ++refs_;
}

uint32_t CWZROLEDropTarget::Release() {
    // The last reference deletes the object, as the object model requires.
    const uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Lists the offered formats as logical ids, in the order of the source and without duplicates: two
// system formats with the same logical id give one entry. Formats the manager does not know, id 0,
// are left out. A null object gives an empty list.
std::vector<int32_t> CWZROLEDropTarget::CollectFormats(IDataObject* data) {
    std::vector<int32_t> formats;
    IEnumFORMATETC* enumerator = nullptr;
    if (data != nullptr && data->EnumFormatEtc(DATADIR_GET, &enumerator) == S_OK &&
        enumerator != nullptr) {
        FORMATETC entry;
        uint32_t fetched = 0;
        // Entries are fetched one at a time, and the bound ends the loop even when the enumerator
        // never reports its end.
        for (int i = 0; i < kMaxEnumeratedFormats; ++i) {
            fetched = 0;
            if (enumerator->Next(1, &entry, &fetched) != S_OK || fetched != 1) {
                break;
            }
            const int32_t logical = GetClpBrdFormatManager().GetLogicalFormat(entry.cfFormat);
            if (logical != 0 &&
                std::find(formats.begin(), formats.end(), logical) == formats.end()) {
                formats.push_back(logical);
            }
        }
        enumerator->Release();
    }
    // Remembered for DragOver. DragLeave does not reset it, so it holds until formats are
    // collected again.
    knownFormat_ = !formats.empty();
    return formats;
}

// On entry *effect holds what the source allows, on return the effect chosen, so it must go into
// ComputeDropEffect before it is overwritten.
HRESULT CWZROLEDropTarget::DragEnter(IDataObject* data, uint32_t keyState, POINTL point,
                                     uint32_t* effect) {
    if (effect == nullptr) {
        return S_OK;
    }
    const std::vector<int32_t> formats = CollectFormats(data);
    if (formats.empty()) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // Converted in place: the delegate expects the position in the window's own coordinates, not
    // in those of the screen.
    DragDropSystem().ScreenToClient(window_, &point);
    CZRPoint at(point.x, point.y);
    if (delegate_ != nullptr &&
        delegate_->CanAcceptDrag(formats.data(), static_cast<int32_t>(formats.size()), &at,
                                 nullptr)) {
        *effect = ComputeDropEffect(keyState, *effect);
        // The window takes the focus as soon as the delegate accepts the drag, before anything is
        // dropped.
        DragDropSystem().SetFocus(window_);
    } else {
        *effect = DROPEFFECT_NONE;
    }
    return S_OK;
}

// Runs on each move of the drag, so it uses the flag left by CollectFormats and asks the delegate
// about the position alone.
HRESULT CWZROLEDropTarget::DragOver(uint32_t keyState, POINTL point, uint32_t* effect) {
    if (effect == nullptr) {
        return S_OK;
    }
    if (knownFormat_) {
        DragDropSystem().ScreenToClient(window_, &point);
        CZRPoint at(point.x, point.y);
        if (delegate_ != nullptr && delegate_->CanDropAt(&at, nullptr)) {
            *effect = ComputeDropEffect(keyState, *effect);
            return S_OK;
        }
    }
    *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT CWZROLEDropTarget::DragLeave() {
    if (delegate_ != nullptr) {
        delegate_->OnDragLeave();
    }
    return S_OK;
}

HRESULT CWZROLEDropTarget::Drop(IDataObject* data, uint32_t keyState, POINTL point,
                                uint32_t* effect) {
    if (effect == nullptr) {
        return S_OK;
    }
    // Collected afresh from the object that is actually dropped, without relying on what DragEnter
    // saw.
    const std::vector<int32_t> formats = CollectFormats(data);
    if (formats.empty() || delegate_ == nullptr) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    DragDropSystem().ScreenToClient(window_, &point);
    const int32_t chosen =
        delegate_->ChooseDropFormat(formats.data(), static_cast<int32_t>(formats.size()), nullptr);
    // The delegate answers 0 to decline the formats offered, and then nothing is read.
    if (chosen == 0) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    ReadDrop(data, chosen, point.x, point.y);
    *effect = ComputeDropEffect(keyState, *effect);
    return S_OK;
}

// Needs a non-null data object and delegate; Drop ensures both, as a null object yields no
// formats. At most one delegate method is called, and pointers into the medium are used before it
// is released.
void CWZROLEDropTarget::ReadDrop(IDataObject* data, int32_t format, double x, double y) {
    CZRPoint at(x, y);
    const CZRClpBrdFormatManager& manager = GetClpBrdFormatManager();
    STGMEDIUM medium;
    if (format == manager.UnicodeStringId()) {
        if (Fetch(data, kCfUnicodeText, TYMED_HGLOBAL, &medium)) {
            // The text ends at its terminator or at the end of the block.
            delegate_->OnDropText(TextFromBlock(medium.hGlobal->data(), medium.hGlobal->size()),
                                  &at, nullptr);
            ReleaseStgMedium(&medium);
        }
        return;
    }
    if (format == manager.ImageId()) {
        // A bitmap arrives in its device-independent form; metafiles cannot be drawn here and
        // end the reading like a refused format.
        bool fetched = false;
        if (data->QueryGetData(AskFor(kCfBitmap, TYMED_GDI)) == S_OK) {
            fetched = Fetch(data, kCfBitmap, TYMED_GDI, &medium);
        } else if (data->QueryGetData(AskFor(kCfEnhMetafile, TYMED_HGLOBAL)) == S_OK) {
            return;
        } else {
            fetched = Fetch(data, kCfDib, TYMED_HGLOBAL, &medium);
        }
        if (!fetched) {
            return;
        }
        ArgbImage image;
        if (DecodeDib(medium.hGlobal->data(), medium.hGlobal->size(), &image, nullptr)) {
            KVBMContext context;
            context.CreateFromPixels(image.width, image.height, image.pixels.data());
            // A context without pixels is not passed on. The context lives on this stack frame, so
            // the delegate must not keep its address after the call.
            if (context.GetPixels() != nullptr) {
                delegate_->OnDropImage(&context, &at, nullptr);
            }
        }
        ReleaseStgMedium(&medium);
        return;
    }
    if (format == manager.RtfTextId()) {
        return;
    }
    const std::vector<uint32_t> system = manager.GetSystemFormats(format);
    // Only the first system format registered for the logical one is requested; if that is
    // refused, the others are not tried.
    if (system.empty() || !Fetch(data, system.front(), TYMED_HGLOBAL, &medium)) {
        return;
    }
    const size_t size = medium.hGlobal->size();
    // The delegate takes a 32-bit signed length, so a block above 2147483647 bytes is left
    // undelivered instead of being passed with a wrong size.
    if (size <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        delegate_->OnDropBlock(medium.hGlobal->data(), static_cast<int32_t>(size), format, &at,
                               nullptr);
    }
    ReleaseStgMedium(&medium);
}
