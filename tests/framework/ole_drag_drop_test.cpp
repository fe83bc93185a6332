/*
 * Exercises drag and drop in the OLE style inside one process, from the offered data to the
 * callbacks of a window's delegate. Offers become a data object, a drop target turns their system
 * formats into logical ones and asks a recording delegate, and the tests compare what was recorded
 * with what was offered. The fixture installs an in-process drag system before it registers the
 * target, and revokes the target before it takes the system away. Effects are passed in and out
 * through one variable, which holds the allowed effects before a call and the chosen one after it.
 * The drop source, the format enumerator and the data object are also tested on their own, down to
 * their reference counts.
 */
#include "framework/services/ole_drag_drop.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/services/clp_brd_format_manager.h"
#include "platform/dib.h"

namespace {

using namespace hmp::platform;

// The logical id given for the registered name. It is what the delegate sees; the number a data
// object carries is the system format, which TaskSystemFormat looks up.
const int32_t kTaskFormat = GetClpBrdFormatManager().RegisterClipboardFormatName(u"CBF_QP_TASK");

uint32_t TaskSystemFormat() {
    // at() throws if the name has no system format, so a failed registration shows up here and not
    // as an offer with a wrong number.
    return GetClpBrdFormatManager().GetSystemFormats(kTaskFormat).at(0);
}

// Stands in for a window's delegate and keeps the last arguments it was given. Each callback adds
// to calls, so a count of 0 proves that the target decided without asking; a new callback must
// count too, or that proof is lost.
struct RecordingDelegate : IZRDragNDropDelegate {
    int32_t ChooseDropFormat(const int32_t* formats, int32_t count, IZRView*) override {
        ++calls;
        // A choose of 0 takes the first format listed. Any other value is returned even if it was
        // not offered, which lets a test answer with a format the data does not have.
        return count > 0 ? (choose != 0 ? choose : formats[0]) : 0;
    }
    bool CanAcceptDrag(const int32_t* formats, int32_t count, CZRPoint* p, IZRView*) override {
        ++calls;
        // Replaced on every entry, so entered shows the list of the latest drag, in the order the
        // target gave it.
        entered.assign(formats, formats + count);
        lastX = p->x;
        lastY = p->y;
        return accept;
    }
    bool CanDropAt(CZRPoint*, IZRView*) override {
        ++calls;
        return accept;
    }
    void OnDragLeave() override { ++calls; }
    void OnDropText(const std::u16string& t, CZRPoint* p, IZRView* v) override {
        ++calls;
        view = v;
        ++drops;
        text = t;
        lastX = p->x;
        lastY = p->y;
    }
    void OnDropImage(KVBMContext* i, CZRPoint*, IZRView*) override {
        ++calls;
        ++drops;
        // A copy, so the picture can be examined after the drop has returned, whatever becomes of
        // the caller's context.
        image = std::make_unique<KVBMContext>(*i);
    }
    void OnDropBlock(const void* d, int32_t size, int32_t f, CZRPoint*, IZRView*) override {
        ++calls;
        ++drops;
        const auto* b = static_cast<const uint8_t*>(d);
        // The bytes are copied for the same reason: the tests read them after the call.
        data.assign(b, b + size);
        format = f;
    }

    bool accept = true;
    int32_t choose = 0;
    int calls = 0;
    int drops = 0;
    std::vector<int32_t> entered;
    std::u16string text;
    // Starts as a non-null marker that is never dereferenced. A check for null therefore passes
    // only if OnDropText ran and was handed null.
    IZRView* view = reinterpret_cast<IZRView*>(1);  // the target must pass null
    std::unique_ptr<KVBMContext> image;
    std::vector<uint8_t> data;
    int32_t format = 0;
    double lastX = 0, lastY = 0;
};

struct Offer {
    uint32_t format;
    std::vector<uint8_t> bytes;
    uint32_t tymed = TYMED_HGLOBAL;
};

// A data object over the offers, as a view or another program would build it.
class DataObject {
public:
    // Builds two parallel arrays, where entry i of formats_ describes entry i of media_. The bytes
    // go into hGlobal whatever the medium kind, so a TYMED_GDI offer differs from a global one by
    // its tag alone.
    explicit DataObject(const std::vector<Offer>& offers) {
        for (const Offer& o : offers) {
            FORMATETC f;
            f.cfFormat = o.format;
            f.tymed = o.tymed;
            formats_.push_back(f);
            STGMEDIUM m;
            m.tymed = o.tymed;
            m.hGlobal = std::make_shared<const std::vector<uint8_t>>(o.bytes);
            media_.push_back(m);
        }
        EXPECT_EQ(CreateOleDataObject(formats_.data(), media_.data(),
                                      static_cast<int32_t>(formats_.size()), &object_),
                  S_OK);
    }
    ~DataObject() {
        // The object's reference is given up before the media it was built from are released.
        object_->Release();
        for (STGMEDIUM& m : media_) {
            ReleaseStgMedium(&m);
        }
    }
    IDataObject* get() const { return object_; }

private:
    std::vector<FORMATETC> formats_;
    std::vector<STGMEDIUM> media_;
    IDataObject* object_ = nullptr;
};

// Writes the low byte of a character first, so "x" becomes 78 00 in hex, followed by 00 00 for the
// terminator. Passing false leaves the terminator out, to imitate a sender that forgot it.
std::vector<uint8_t> Utf16(std::u16string_view text, bool terminate = true) {
    std::vector<uint8_t> b;
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminate) {
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto system = std::make_unique<InProcessDragDrop>();
        // The plain pointer is taken before the move; afterwards ownership is with
        // SetDragDropSystem and system_ merely observes.
        system_ = system.get();
        SetDragDropSystem(std::move(system));
        // An origin away from (0, 0) makes a missing conversion from screen to client coordinates
        // visible.
        system_->PlaceWindow(kWindow, POINTL{100, 50});
        // Fatal on failure, because the tests call through target_ without checking it; googletest
        // then skips the test body.
        ASSERT_EQ(RegisterOleDropTarget(kWindow, &target_, &delegate_), S_OK);
    }
    void TearDown() override {
        // A result of 0 means that no reference is left. A test that kept one on the target would
        // fail here.
        EXPECT_EQ(RevokeOleDropTarget(kWindow, &target_), 0u) << "the target is deleted";
        EXPECT_EQ(target_, nullptr);
        SetDragDropSystem(nullptr);
    }

    // Drags the data in and drops it at screen (130, 70) with the given keys.
    uint32_t DragAndDrop(IDataObject* data, uint32_t keys = 0,
                         uint32_t allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
        uint32_t effect = allowed;
        target_->DragEnter(data, keys | MK_LBUTTON, POINTL{130, 70}, &effect);
        // A refused entry ends the drag, so neither DragOver nor Drop is called and the delegate's
        // drop count stays as it was.
        if (effect == DROPEFFECT_NONE) {
            return effect;
        }
        // The previous call replaced the allowed effects with its answer, so they are put back
        // before the next one.
        effect = allowed;
        target_->DragOver(keys | MK_LBUTTON, POINTL{131, 71}, &effect);
        effect = allowed;
        // MK_LBUTTON is no longer added, since a drop happens once the button is up. The point
        // differs from the one in DragOver, so recorded coordinates cannot come from there.
        target_->Drop(data, keys, POINTL{130, 70}, &effect);
        return effect;
    }

    static constexpr WindowHandle kWindow = 7;
    InProcessDragDrop* system_ = nullptr;
    RecordingDelegate delegate_;
    CWZROLEDropTarget* target_ = nullptr;
};

TEST(DropEffect, FollowsKeysAndAllowedEffects) {
    // With both effects allowed, Control asks for a copy, even together with Shift, and otherwise
    // the answer is a move. If the wanted effect is not allowed, the other one is taken: Shift
    // with copy alone gives copy. Link alone matches neither and gives none.
    const uint32_t both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    struct Case {
        uint32_t keys, allowed, effect;
    } cases[] = {
        {0, both, DROPEFFECT_MOVE},
        {MK_CONTROL, both, DROPEFFECT_COPY},
        {MK_SHIFT, both, DROPEFFECT_MOVE},
        {MK_CONTROL | MK_SHIFT, both, DROPEFFECT_COPY},
        {0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {0, DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeDropEffect(c.keys, c.allowed), c.effect) << c.keys << " " << c.allowed;
    }
}

TEST(FormatEnumerator, NextSkipResetClone) {
    FORMATETC formats[2];
    formats[0].cfFormat = 13;
    formats[0].ptd = std::vector<uint8_t>{1, 2, 3};
    formats[1].cfFormat = 8;
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(CreateOleEnumFormatEtc(0, formats, &e), E_INVALIDARG);
    EXPECT_EQ(CreateOleEnumFormatEtc(2, nullptr, &e), E_INVALIDARG);
    ASSERT_EQ(CreateOleEnumFormatEtc(2, formats, &e), S_OK);
    formats[0].ptd->at(0) = 9;  // the enumerator holds its own copy

    FORMATETC out[3];
    uint32_t fetched = 0;
    EXPECT_EQ(e->Next(0, out, &fetched), E_INVALIDARG);
    // Three are asked for and two exist, so the call reports S_FALSE but still fills the first two
    // entries and sets fetched to 2.
    EXPECT_EQ(e->Next(3, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].cfFormat, 13u);
    EXPECT_EQ(out[0].ptd, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(out[1].cfFormat, 8u);

    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping two of two lands exactly on the end and still succeeds; one step more is what
    // yields S_FALSE.
    EXPECT_EQ(e->Skip(2), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    e->Reset();
    e->Skip(1);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // A null count is accepted here, where a single entry is asked for.
    EXPECT_EQ(clone->Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0].cfFormat, 8u) << "the clone starts where the original stood";

    // Starts non-null so that the failed query has to write the null itself.
    void* asked = reinterpret_cast<void*>(1);
    EXPECT_EQ(clone->QueryInterface(Iid::kDropTarget, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(clone->QueryInterface(Iid::kEnumFormatEtc, &asked), S_OK);
    EXPECT_EQ(asked, clone);
    // The successful QueryInterface added a reference to the one from Clone, hence two releases,
    // leaving 1 and then 0.
    EXPECT_EQ(clone->Release(), 1u);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
}

TEST(DataObjectTest, GivesPrivateCopiesOfGlobalEntriesOnly) {
    DataObject object({{kCfDib, {1, 2, 3}}, {kCfBitmap, {4}, TYMED_GDI}});
    IDataObject* data = object.get();

    FORMATETC ask;
    ask.cfFormat = kCfDib;
    // The entry is global memory and the request names GDI alone, so the two share no medium bit.
    // Adding TYMED_HGLOBAL below is enough for a match, and the answer then carries the entry's
    // own kind.
    ask.tymed = TYMED_GDI;
    STGMEDIUM medium;
    EXPECT_EQ(data->GetData(ask, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(ask), DV_E_FORMATETC);

    ask.tymed = TYMED_HGLOBAL | TYMED_GDI;
    EXPECT_EQ(data->QueryGetData(ask), S_OK);
    ASSERT_EQ(data->GetData(ask, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    EXPECT_EQ(*medium.hGlobal, (std::vector<uint8_t>{1, 2, 3}));
    STGMEDIUM again;
    data->GetData(ask, &again);
    EXPECT_NE(medium.hGlobal.get(), again.hGlobal.get()) << "each receiver owns its copy";
    ReleaseStgMedium(&medium);
    ReleaseStgMedium(&again);

    // A matching entry that is not global memory is refused.
    ask.cfFormat = kCfBitmap;
    ask.tymed = TYMED_GDI;
    // The query says yes where GetData says no: it compares the request with the entry, while
    // GetData must also be able to copy the contents.
    EXPECT_EQ(data->QueryGetData(ask), S_OK);
    EXPECT_EQ(data->GetData(ask, &medium), DV_E_FORMATETC);
    EXPECT_EQ(medium.tymed, TYMED_GDI);

    ask.dwAspect = 4;
    EXPECT_EQ(data->QueryGetData(ask), DV_E_FORMATETC) << "the aspect must match";

    FORMATETC canonical;
    // Filled beforehand to show that the call clears the device data even though it is not
    // implemented.
    canonical.ptd = std::vector<uint8_t>{1};
    EXPECT_EQ(data->GetCanonicalFormatEtc(ask, &canonical), E_NOTIMPL);
    EXPECT_FALSE(canonical.ptd.has_value());
    EXPECT_EQ(data->GetDataHere(ask, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(ask, &medium, false), E_NOTIMPL);
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(data->DAdvise(ask, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(CreateOleDataObject(nullptr, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(DragDropTest, RegistersOnce) {
    CWZROLEDropTarget* first = target_;
    // A second registration succeeds and keeps the target already there. Revoking through a null
    // pointer returns 0 and leaves that target registered, as TearDown then confirms.
    EXPECT_EQ(RegisterOleDropTarget(kWindow, &target_, &delegate_), S_OK);
    EXPECT_EQ(target_, first);
    EXPECT_EQ(system_->TargetOf(kWindow), first);
    CWZROLEDropTarget* none = nullptr;
    EXPECT_EQ(RevokeOleDropTarget(kWindow, &none), 0u);
}

TEST_F(DragDropTest, UnknownFormatsAreRefusedWithoutTheDelegate) {
    DataObject object({{0xBEEF, {1, 2}}});
    EXPECT_EQ(DragAndDrop(object.get()), DROPEFFECT_NONE);
    // Drop is called directly, after a refused entry. The effect starts as copy, so the target
    // must write the refusal itself.
    uint32_t effect = DROPEFFECT_COPY;
    target_->Drop(object.get(), 0, POINTL{}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(delegate_.calls, 0);
    EXPECT_FALSE(target_->HasKnownFormat());
}

TEST_F(DragDropTest, TextDropReachesTheDelegateInClientCoordinates) {
    DataObject object({{kCfUnicodeText, Utf16(u"Design review")}});
    EXPECT_EQ(DragAndDrop(object.get(), MK_CONTROL), DROPEFFECT_COPY);
    EXPECT_EQ(delegate_.entered, (std::vector<int32_t>{g_cfZRUnicodeString}));
    EXPECT_EQ(delegate_.text, u"Design review");
    // The window's origin is (100, 50), so the drop at (130, 70) arrives as 130 - 100 = 30 and 70
    // - 50 = 20.
    EXPECT_EQ(delegate_.lastX, 30);
    EXPECT_EQ(delegate_.lastY, 20);
    EXPECT_EQ(delegate_.view, nullptr) << "the drop target calls the window's delegate";
    EXPECT_EQ(system_->Focus(), kWindow);
}

TEST_F(DragDropTest, OneLogicalFormatIsListedOnce) {
    const uint32_t pixel = 0xFF102030;
    // Three system formats give two logical ones: bitmap and DIB both count as g_cfZRImage, which
    // keeps the place of its first appearance.
    DataObject object({{kCfBitmap, EncodeDib32(1, 1, &pixel), TYMED_GDI},
                       {kCfDib, EncodeDib32(1, 1, &pixel)},
                       {TaskSystemFormat(), {5, 6, 7}}});
    delegate_.choose = g_cfZRImage;
    DragAndDrop(object.get());
    EXPECT_EQ(delegate_.entered, (std::vector<int32_t>{g_cfZRImage, kTaskFormat}));
    EXPECT_EQ(delegate_.drops, 0)
        << "the bitmap is offered first but a data object gives only global memory";

    DataObject dibOnly({{kCfDib, EncodeDib32(1, 1, &pixel)}});
    DragAndDrop(dibOnly.get());
    ASSERT_EQ(delegate_.drops, 1);
    ASSERT_TRUE(delegate_.image);
    EXPECT_EQ(delegate_.image->GetWidth(), 1);
    EXPECT_EQ(delegate_.image->GetPixels()[0], pixel);
}

TEST_F(DragDropTest, PayloadDropGivesTheBytes) {
    DataObject object({{TaskSystemFormat(), {1, 0, 0, 0, 42}}});
    // No key asks for a move, but copy is all that is allowed, so copy is the result. The delegate
    // gets the logical id, not the system number in the offer.
    EXPECT_EQ(DragAndDrop(object.get(), 0, DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(delegate_.format, kTaskFormat);
    EXPECT_EQ(delegate_.data, (std::vector<uint8_t>{1, 0, 0, 0, 42}));
}

TEST_F(DragDropTest, RefusedDragAndChoice) {
    DataObject object({{kCfUnicodeText, Utf16(u"x")}});
    delegate_.accept = false;
    EXPECT_EQ(DragAndDrop(object.get()), DROPEFFECT_NONE);
    // A refused drag must not take the focus, whereas a completed text drop gives it to the
    // window.
    EXPECT_EQ(system_->Focus(), 0u);
    delegate_.accept = true;
    delegate_.choose = g_cfZRRtfText;  // a format with nothing to read
    // The entry was accepted, so an effect is still reported although no drop callback follows.
    EXPECT_NE(DragAndDrop(object.get()), DROPEFFECT_NONE);
    EXPECT_EQ(delegate_.drops, 0);
}

TEST_F(DragDropTest, MalformedDropsAreBoundedOrRefused) {
    std::vector<uint8_t> cutDib = EncodeDib32(4, 4, std::vector<uint32_t>(16).data());
    // One byte less than the 4 by 4 picture needs, so the pixels run past the end of the block.
    cutDib.resize(cutDib.size() - 1);
    std::vector<uint8_t> bigTable(44, 0);
    // A 40-byte header for a 1 by 1 picture of 8 bits a pixel. With its colour count left at 0,
    // the format implies 256 colours of 4 bytes, or 1024 bytes, and the block has 4 after the
    // header.
    bigTable[0] = 40, bigTable[4] = 1, bigTable[8] = 1, bigTable[12] = 1, bigTable[14] = 8;

    struct Case {
        const char* what;
        Offer offer;
        int drops;
        std::u16string text;
    };
    // Added one by one: g++ 12 at -O2 takes an array of braced cases holding vectors for
    // uninitialised on its unwinding path (a false maybe-uninitialized alarm).
    std::vector<Case> cases;
    const auto add = [&cases](const char* what, uint32_t format, std::vector<uint8_t> bytes,
                              int drops, std::u16string text) {
        Case c{what, Offer{format, std::move(bytes)}, drops, std::move(text)};
        cases.push_back(std::move(c));
    };
    add("text without terminator", kCfUnicodeText, Utf16(u"abc", false), 1, u"abc");
    // Three bytes hold one whole character, and the odd last byte is dropped. An empty block still
    // counts as a drop, with empty text.
    add("text of odd size", kCfUnicodeText, {'a', 0, 'b'}, 1, u"a");
    add("empty text block", kCfUnicodeText, {}, 1, u"");
    add("bitmap cut short", kCfDib, cutDib, 0, u"");
    add("colour table past the end", kCfDib, bigTable, 0, u"");
    add("header only", kCfDib, std::vector<uint8_t>(cutDib.begin(), cutDib.begin() + 40), 0, u"");
    add("three bytes", kCfDib, {40, 0, 0}, 0, u"");
    add("metafile", kCfEnhMetafile, {1, 2, 3, 4}, 0, u"");
    for (const Case& c : cases) {
        // The delegate is shared by all the cases, so what the previous one recorded is cleared
        // first.
        delegate_.drops = 0;
        delegate_.text.clear();
        DataObject object({c.offer});
        DragAndDrop(object.get());
        EXPECT_EQ(delegate_.drops, c.drops) << c.what;
        EXPECT_EQ(delegate_.text, c.text) << c.what;
    }
}

TEST(DropSource, FollowsTheCursorAndEndsTheImage) {
    auto system = std::make_unique<InProcessDragDrop>();
    InProcessDragDrop* sys = system.get();
    SetDragDropSystem(std::move(system));

    CWZROLEDropSource* source = nullptr;
    EXPECT_EQ(CreateOleDropSource(nullptr), E_INVALIDARG);
    ASSERT_EQ(CreateOleDropSource(&source), S_OK);
    EXPECT_FALSE(source->HasDragImage());
    // Escape cancels even while the button is held. Without it, a released button means drop and a
    // held one means go on.
    EXPECT_EQ(source->QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(false, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);

    sys->SetPointer(0, POINTL{50, 40}, MK_LBUTTON);
    ArgbImage picture;
    picture.width = 11;
    picture.height = 6;
    picture.pixels.assign(66, 0);
    ASSERT_TRUE(source->BeginDragImage(picture));
    EXPECT_TRUE(sys->ImageState().dragging);
    // The picture is held by its middle, in whole pixels: 11 / 2 = 5 and 6 / 2 = 3, so a pointer
    // at (50, 40) puts the corner at (45, 37).
    EXPECT_EQ(sys->ImageState().position.x, 45);
    EXPECT_EQ(sys->ImageState().position.y, 37);

    sys->SetPointer(0, POINTL{80, 90}, MK_LBUTTON);
    // The source is asked whether to go on, and the image is then expected at the new pointer less
    // the same offset: 80 - 5 = 75 and 90 - 3 = 87.
    source->QueryContinueDrag(false, MK_LBUTTON);
    EXPECT_EQ(sys->ImageState().position.x, 75);
    EXPECT_EQ(sys->ImageState().position.y, 87);
    source->HideDragImage(0);
    EXPECT_FALSE(sys->ImageState().visible);
    source->ShowDragImage(0);
    EXPECT_TRUE(sys->ImageState().visible);

    // This was the last reference. The system has to be still installed here, because the image
    // state is read through it afterwards.
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_FALSE(sys->ImageState().dragging) << "destroying the source ends the image";
    SetDragDropSystem(nullptr);
}

TEST_F(DragDropTest, AWholeDragFromAViewToAView) {
    DataObject object({{kCfUnicodeText, Utf16(u"Milestone")}});
    CWZROLEDropSource* source = nullptr;
    ASSERT_EQ(CreateOleDropSource(&source), S_OK);
    system_->SetPointer(kWindow, POINTL{110, 60}, MK_LBUTTON);
    uint32_t effect = 0;
    // One call takes the drag from source to target. The effect starts at 0 and so must be filled
    // in, and the pointer at x 110 gives 110 - 100 = 10 in the window.
    EXPECT_EQ(system_->DoDragDrop(object.get(), source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(delegate_.text, u"Milestone");
    EXPECT_EQ(delegate_.lastX, 10);

    system_->SetEscapePressed(true);
    // Cleared so that the text of the first drag cannot be mistaken for a drop in the cancelled
    // one, which reuses the same data and source.
    delegate_.text.clear();
    EXPECT_EQ(system_->DoDragDrop(object.get(), source, DROPEFFECT_COPY, &effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(delegate_.text, u"");
    source->Release();
}

}  // namespace
