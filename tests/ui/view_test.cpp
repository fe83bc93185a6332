// The framework view: defaults, routing of each notification kind, coordinates, chains.

#include "ui/view/view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "tests/ui/logging_probe_view.h"

using hmp::test::CKVRecordingGraphics;
using hmp::test::FakeViewHost;

namespace {

using hmp::test::Num;

// Logs every delegate operation it reaches, with its arguments.
class LoggingView : public CZRView {
public:
    // The host may be null: such a view has its scale but no window. ViewChain builds one like
    // that and lets AddListener hand it the other view's host.
    explicit LoggingView(IZRViewController* host = nullptr) : CZRView(host) {}

    // Entries stand in call order. The tests compare the whole vector, so a missing call, an extra
    // call or a wrong order fails as surely as a wrong argument.
    std::vector<std::string> log;
    // Written by ChooseDropFormat and CanAcceptDrag alone; the other drag overrides leave it as it
    // was. Borrowed, and compared by address.
    IZRView* lastView = nullptr;
    // Handed out unchanged by GetDragImage. It is borrowed, so the image a test points it to must
    // live until the notification has been checked; null means there is no image to offer.
    KVBMContext* dragImage = nullptr;

    void Add(std::string s) { log.push_back(std::move(s)); }
    // Shared by all the mouse overrides, so their entries have one shape: Enter at (200, 200) with
    // flag 1 logs "Enter(200,200,1)". It returns 1, where a view without overrides returns 0.
    int32_t Mouse(const char* name, double x, double y, uint32_t f) {
        Add(std::string(name) + "(" + Num(x) + "," + Num(y) + "," + Num(f) + ")");
        return 1;
    }

    void Draw(IKVGraphics* g, CZRRect r) override {
        // The rectangle arrives in the view's own units, so its numbers show which scale was used:
        // a window area of 60 by 30 is logged as 0,0,30,15 at scale 2.
        Add("Draw(" + Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom) +
            ")");
        g->BeginPath();
        // The position (1, 1) is fixed, so with no origin offset the recorded device position
        // equals the scale in force: 2 under scale 2, 3 under scale 3.
        g->AddRectangle(1, 1, 1, 1);
    }
    void GetPageCount(int32_t& pages) override {
        // Logged before the overwrite, so "GetPageCount(1)" proves that the notification's own
        // argument came in as the starting value. The 7 written next differs from it, which makes
        // the way back visible too.
        Add("GetPageCount(" + Num(pages) + ")");
        pages = 7;
    }
    void OnBeginPrinting() override { Add("OnBeginPrinting"); }
    void OnEndPrinting() override { Add("OnEndPrinting"); }
    void OnPrintHook1(int32_t a, void*) override { Add("OnPrintHook1(" + Num(a) + ")"); }
    void OnPrintHook2(int32_t a, void*) override { Add("OnPrintHook2(" + Num(a) + ")"); }
    void PrintPage(int32_t page, IKVGraphics*) override { Add("PrintPage(" + Num(page) + ")"); }
    bool CanScroll() override {
        Add("CanScroll");
        // The answer is turned into the query's options value, which
        // ResultsAreWrittenIntoTheNotification expects to be 1.
        return true;
    }
    double ValidateHScroll(int32_t s, double p) override {
        Add("ValidateHScroll(" + Num(s) + "," + Num(p) + ")");
        // The returned position differs from the one proposed, so a test can tell a written-back
        // answer from an untouched input. The vertical twin adds 2 instead of 1, which keeps the
        // two axes apart.
        return p + 1;
    }
    double ValidateVScroll(int32_t s, double p) override {
        Add("ValidateVScroll(" + Num(s) + "," + Num(p) + ")");
        return p + 2;
    }
    void OnHScroll(int32_t s, double p) override {
        Add("OnHScroll(" + Num(s) + "," + Num(p) + ")");
    }
    void OnVScroll(int32_t s, double p) override {
        Add("OnVScroll(" + Num(s) + "," + Num(p) + ")");
    }
    int32_t OnMouseEnter(double x, double y, uint32_t f) override {
        return Mouse("Enter", x, y, f);
    }
    int32_t OnMouseLeave(double x, double y, uint32_t f) override {
        return Mouse("Leave", x, y, f);
    }
    int32_t OnMouseMove(double x, double y, uint32_t f) override { return Mouse("Move", x, y, f); }
    int32_t OnLButtonDblClk(double x, double y, uint32_t f) override {
        return Mouse("LDbl", x, y, f);
    }
    int32_t OnLButtonDown(double x, double y, uint32_t f) override {
        return Mouse("LDown", x, y, f);
    }
    int32_t OnMouseOp5(double x, double y, uint32_t f) override { return Mouse("Op5", x, y, f); }
    int32_t OnLButtonUp(double x, double y, uint32_t f) override { return Mouse("LUp", x, y, f); }
    int32_t OnRButtonDown(double x, double y, uint32_t f) override {
        return Mouse("RDown", x, y, f);
    }
    int32_t OnRButtonDblClk(double x, double y, uint32_t f) override {
        return Mouse("RDbl", x, y, f);
    }
    int32_t OnRButtonUp(double x, double y, uint32_t f) override { return Mouse("RUp", x, y, f); }
    int32_t OnMButtonDown(double x, double y, uint32_t f) override {
        return Mouse("MDown", x, y, f);
    }
    int32_t OnMButtonDblClk(double x, double y, uint32_t f) override {
        return Mouse("MDbl", x, y, f);
    }
    int32_t OnMButtonUp(double x, double y, uint32_t f) override { return Mouse("MUp", x, y, f); }
    int32_t OnKeyDown(int32_t k, uint32_t f) override {
        Add("KeyDown(" + Num(k) + "," + Num(f) + ")");
        return 1;
    }
    int32_t OnKeyUp(int32_t k, uint32_t f) override {
        Add("KeyUp(" + Num(k) + "," + Num(f) + ")");
        return 1;
    }
    int32_t OnChar(int32_t k, uint32_t f) override {
        Add("Char(" + Num(k) + "," + Num(f) + ")");
        return 1;
    }
    void OnMoveLeft(uint32_t f) override { Add("MoveLeft(" + Num(f) + ")"); }
    void OnMoveRight(uint32_t f) override { Add("MoveRight(" + Num(f) + ")"); }
    void OnMoveUp(uint32_t f) override { Add("MoveUp(" + Num(f) + ")"); }
    void OnMoveDown(uint32_t f) override { Add("MoveDown(" + Num(f) + ")"); }
    // Picks the last format, so {5, 6, 9} gives 9 and not the first entry a careless caller might
    // assume. It reads formats[count - 1], so the list must hold at least one entry.
    int32_t ChooseDropFormat(const int32_t* formats, int32_t count, IZRView* v) override {
        Add("ChooseDropFormat(" + Num(count) + ")");
        lastView = v;
        return formats[count - 1];
    }
    // The point is dereferenced without a check here and in the overrides below, so a drag
    // notification has to supply one. The formats are reduced to their count in the log.
    bool CanAcceptDrag(const int32_t*, int32_t count, CZRPoint* p, IZRView* v) override {
        Add("CanAcceptDrag(" + Num(count) + "," + Num(p->x) + "," + Num(p->y) + ")");
        lastView = v;
        return true;
    }
    bool CanDropAt(CZRPoint* p, IZRView*) override {
        Add("CanDropAt(" + Num(p->x) + "," + Num(p->y) + ")");
        return true;
    }
    void OnDragLeave() override { Add("OnDragLeave"); }
    bool CanDropFormats(const int32_t*, int32_t, CZRPoint* p, IZRView*) override {
        Add("CanDropFormats(" + Num(p->x) + "," + Num(p->y) + ")");
        return true;
    }
    // Logs the length in UTF-16 units instead of the text: u"abc" dropped at view point (50, 80)
    // becomes "OnDropText(3,50,80)".
    void OnDropText(const std::u16string& t, CZRPoint* p, IZRView*) override {
        Add("OnDropText(" + Num(static_cast<double>(t.size())) + "," + Num(p->x) + "," + Num(p->y) +
            ")");
    }
    void OnDropImage(KVBMContext*, CZRPoint* p, IZRView*) override {
        Add("OnDropImage(" + Num(p->x) + "," + Num(p->y) + ")");
    }
    // Size and format are neighbours of the same type, so the log keeps their order: a block of
    // size 4 in format 9 gives "OnDropBlock(4,9,...)", and a swap would show.
    void OnDropBlock(const void*, int32_t size, int32_t format, CZRPoint* p, IZRView*) override {
        Add("OnDropBlock(" + Num(size) + "," + Num(format) + "," + Num(p->x) + "," + Num(p->y) +
            ")");
    }
    bool GetDragText(std::u16string& t) override {
        Add("GetDragText");
        t = u"offer";
        return true;
    }
    KVBMContext* GetDragImage() override {
        Add("GetDragImage");
        return dragImage;
    }
    // Offers nothing, but still sets the size, so that the caller has a defined value next to the
    // null pointer.
    const void* GetDragBlock(int32_t& size) override {
        Add("GetDragBlock");
        size = 0;
        return nullptr;
    }
    void OnAttachedHook() override { Add("Attached"); }
    void OnDetachedHook() override { Add("Detached"); }
    bool OnViewQuery(int32_t a) override {
        Add("OnViewQuery(" + Num(a) + ")");
        return false;
    }
    void OnResize(double w, double h) override { Add("OnResize(" + Num(w) + "," + Num(h) + ")"); }
    void OnViewNotify0() override { Add("Notify0"); }
    void OnViewNotify1() override { Add("Notify1"); }
    void OnViewNotify2() override { Add("Notify2"); }
    void OnViewNotify3() override { Add("Notify3"); }
    void OnViewNotify4() override { Add("Notify4"); }
    void OnViewNotify5() override { Add("Notify5"); }
};

// Counts what reaches it behind a view.
class CountingListener : public CZRListener {
public:
    int heard = 0;
    // Counts without looking at the notification. The count therefore shows that something was
    // passed on, not what it was.
    bool OnNotify(CZRBroadcaster*, CZRNotification*) override {
        ++heard;
        return true;
    }
};

// Pins down what a plain view does when nothing is overridden: input is unhandled, proposed scroll
// positions stand, drags are refused and the page count stays as it came. Derived views rely on
// this when they override just a few operations.
TEST(ViewDefaults, AViewWithoutOverridesIgnoresEverything) {
    CZRView view;
    // The input handlers are called straight through the delegate interface, with no notification
    // and no coordinate conversion in between, so what is checked is the default bodies
    // themselves.
    IZRViewDelegate& d = view;
    const std::vector<std::function<int32_t()>> mouse = {
        [&] { return d.OnMouseEnter(1, 2, 0); },    [&] { return d.OnMouseLeave(1, 2, 0); },
        [&] { return d.OnMouseMove(1, 2, 0); },     [&] { return d.OnLButtonDblClk(1, 2, 0); },
        [&] { return d.OnLButtonDown(1, 2, 0); },   [&] { return d.OnMouseOp5(1, 2, 0); },
        [&] { return d.OnLButtonUp(1, 2, 0); },     [&] { return d.OnRButtonDown(1, 2, 0); },
        [&] { return d.OnRButtonDblClk(1, 2, 0); }, [&] { return d.OnRButtonUp(1, 2, 0); },
        [&] { return d.OnMButtonDown(1, 2, 0); },   [&] { return d.OnMButtonDblClk(1, 2, 0); },
        [&] { return d.OnMButtonUp(1, 2, 0); },     [&] { return d.OnKeyDown('A', 0); },
        [&] { return d.OnKeyUp('A', 0); },          [&] { return d.OnChar('a', 0); },
    };
    for (size_t i = 0; i < mouse.size(); ++i) {
        // The index names the failing lambda by its place in the list above: operation 5 is
        // OnMouseOp5, operation 13 is OnKeyDown.
        EXPECT_EQ(mouse[i](), 0) << "operation " << i;
    }

    // The two positions differ, so an answer written to the wrong axis would be noticed. The
    // default validation agrees with whatever is proposed: 37 stays 37 and 41 stays 41.
    CZRNotificationScroll h(CZRNotificationScroll::kValidateH, 1, 37.0);
    CZRNotificationScroll v(CZRNotificationScroll::kValidateV, 2, 41.0);
    EXPECT_TRUE(view.OnNotify(nullptr, &h));
    EXPECT_TRUE(view.OnNotify(nullptr, &v));
    EXPECT_EQ(h.result, 37.0);
    EXPECT_EQ(v.result, 41.0);

    const int32_t formats[] = {3, 4};
    CZRNotificationDragNDrop choose(CZRNotificationDragNDrop::kChooseFormat);
    choose.formats = formats;
    choose.count = 2;
    // Seeded with a value that is neither in the list nor 0, so the 0 expected below can come from
    // nothing but the view's own write.
    choose.format = 99;
    view.OnNotify(nullptr, &choose);
    EXPECT_EQ(choose.format, 0) << "the default refuses the drop";
    // These are the drag kinds whose operations give a yes or no. Kind 0 answers with a format and
    // is checked above; kinds 3, 5, 6 and 7 go to operations that return nothing.
    for (int32_t kind : {1, 2, 4, 8, 9, 10}) {
        CZRNotificationDragNDrop n(kind);
        n.formats = formats;
        n.count = 2;
        // Starts as true, so a false afterwards shows that the view wrote its refusal rather than
        // leaving the field alone.
        n.result = true;
        view.OnNotify(nullptr, &n);
        EXPECT_FALSE(n.result) << "drag kind " << kind;
        EXPECT_EQ(n.dragImage, nullptr);
        EXPECT_EQ(n.dragData, nullptr);
    }

    CZRNotificationPrint pages(CZRNotificationPrint::kPageCount, 1);
    view.OnNotify(nullptr, &pages);
    // The default operation leaves its reference argument alone, so the 1 put in by the sender is
    // also the answer. PreparePrinting on a bridge with a plain view gives 1 page as well.
    EXPECT_EQ(pages.argument, 1);
}

// One row of the routing table. It holds a factory and not a notification, because the view writes
// answers into the object and each run should start from a fresh one. An empty expected list means
// the kind has no operation.
struct RouteCase {
    const char* what;
    std::function<std::unique_ptr<CZRNotification>()> make;
    std::vector<std::string> expected;
};

// Captures the arguments by value, since the table lives at namespace scope and calls the factory
// long after its initialiser has run. The literal types in the rows matter: they are deduced here
// and passed on to the notification's constructor.
template <class N, class... A>
std::function<std::unique_ptr<CZRNotification>()> Make(A... args) {
    return [=] { return std::make_unique<N>(args...); };
}

// Fills the fields for every drag kind at once, so one helper serves the whole group and each
// operation picks what it needs: kind 5 the text of length 3, kind 7 the size 4 and the format 9.
std::function<std::unique_ptr<CZRNotification>()> Drag(int32_t kind, double x, double y) {
    return [=] {
        // Static because the notification keeps a pointer to the list and leaves this lambda; an
        // ordinary local array would be gone before the view reads it.
        static const int32_t formats[] = {5, 6, 9};
        auto n = std::make_unique<CZRNotificationDragNDrop>(kind);
        n->formats = formats;
        n->count = 3;
        n->point = CZRPoint(x, y);
        n->text = u"abc";
        n->size = 4;
        n->format = 9;
        return n;
    };
}

// The host's origin is (100, 40) and the view's scale (2, 0.5): a window point (x, y) reaches
// the delegates as ((x + 100) / 2, (y + 40) / 0.5). Scroll positions are not converted.
const RouteCase kRoutes[] = {
    {"mouse 0", Make<CZRNotificationMouse>(0, 300.0, 60.0, 1u), {"Enter(200,200,1)"}},
    {"mouse 1", Make<CZRNotificationMouse>(1, 0.0, 0.0, 0u), {"Leave(50,80,0)"}},
    {"mouse 2", Make<CZRNotificationMouse>(2, 0.0, 0.0, 2u), {"Move(50,80,2)"}},
    {"mouse 3", Make<CZRNotificationMouse>(3, 0.0, 0.0, 0u), {"LDbl(50,80,0)"}},
    {"mouse 4", Make<CZRNotificationMouse>(4, -120.0, -50.0, 0u), {"LDown(-10,-20,0)"}},
    {"mouse 5", Make<CZRNotificationMouse>(5, 0.0, 0.0, 0u), {"Op5(50,80,0)"}},
    {"mouse 6", Make<CZRNotificationMouse>(6, 0.0, 0.0, 0u), {"LUp(50,80,0)"}},
    {"mouse 7", Make<CZRNotificationMouse>(7, 0.0, 0.0, 0u), {"RDown(50,80,0)"}},
    {"mouse 8", Make<CZRNotificationMouse>(8, 0.0, 0.0, 0u), {"RDbl(50,80,0)"}},
    {"mouse 9", Make<CZRNotificationMouse>(9, 0.0, 0.0, 0u), {"RUp(50,80,0)"}},
    {"mouse 10", Make<CZRNotificationMouse>(10, 0.0, 0.0, 0u), {"MDown(50,80,0)"}},
    {"mouse 11", Make<CZRNotificationMouse>(11, 0.0, 0.0, 0u), {"MDbl(50,80,0)"}},
    {"mouse 12", Make<CZRNotificationMouse>(12, 0.0, 0.0, 4u), {"MUp(50,80,4)"}},
    {"mouse 13", Make<CZRNotificationMouse>(13, 0.0, 0.0, 0u), {}},
    {"key 0", Make<CZRNotificationKey>(0, 65, 2u), {"KeyDown(65,2)"}},
    {"key 1", Make<CZRNotificationKey>(1, 65, 0u), {"KeyUp(65,0)"}},
    {"key 2", Make<CZRNotificationKey>(2, 97, 1u), {"Char(97,1)"}},
    {"key 3", Make<CZRNotificationKey>(3, 97, 1u), {}},
    {"key-move 0", Make<CZRNotificationKeyMove>(0, 1u), {"MoveLeft(1)"}},
    {"key-move 1", Make<CZRNotificationKeyMove>(1, 0u), {"MoveRight(0)"}},
    {"key-move 2", Make<CZRNotificationKeyMove>(2, 0u), {"MoveUp(0)"}},
    {"key-move 3", Make<CZRNotificationKeyMove>(3, 0u), {"MoveDown(0)"}},
    {"scroll 0", Make<CZRNotificationScroll>(0, 0, 5.0), {"CanScroll"}},
    {"scroll 1", Make<CZRNotificationScroll>(1, 1, 30.0), {"ValidateHScroll(1,30)"}},
    {"scroll 2", Make<CZRNotificationScroll>(2, 2, 30.0), {"ValidateVScroll(2,30)"}},
    {"scroll 3", Make<CZRNotificationScroll>(3, 0, 30.0), {"OnHScroll(0,30)"}},
    {"scroll 4", Make<CZRNotificationScroll>(4, 1, 30.0), {"OnVScroll(1,30)"}},
    {"print 0", Make<CZRNotificationPrint>(0, 0), {"OnBeginPrinting"}},
    {"print 1", Make<CZRNotificationPrint>(1, 0), {"OnEndPrinting"}},
    {"print 2", Make<CZRNotificationPrint>(2, 11), {"OnPrintHook1(11)"}},
    {"print 3", Make<CZRNotificationPrint>(3, 12), {"OnPrintHook2(12)"}},
    {"print 4", Make<CZRNotificationPrint>(4, 3), {"PrintPage(3)"}},
    {"print 5", Make<CZRNotificationPrint>(5, 1), {"GetPageCount(1)"}},
    {"view-delegate 0", Make<CZRNotificationViewDelegate>(0), {"Notify0"}},
    {"view-delegate 5", Make<CZRNotificationViewDelegate>(5), {"Notify5"}},
    {"view-delegate 6", Make<CZRNotificationViewDelegate>(6), {"Attached"}},
    {"view-delegate 7", Make<CZRNotificationViewDelegate>(7), {"Detached"}},
    {"view-delegate 8", Make<CZRNotificationViewDelegate>(8, 0.0, 0.0, 3), {"OnViewQuery(3)"}},
    {"view-delegate 9", Make<CZRNotificationViewDelegate>(9, 640.0, 480.0), {"OnResize(640,480)"}},
    {"view-delegate 10", Make<CZRNotificationViewDelegate>(10), {}},
    {"view-delegate -1", Make<CZRNotificationViewDelegate>(-1), {}},
    {"drag 0", Drag(0, 0, 0), {"ChooseDropFormat(3)"}},
    {"drag 1", Drag(1, 300, 60), {"CanAcceptDrag(3,200,200)"}},
    {"drag 2", Drag(2, 0, 0), {"CanDropAt(50,80)"}},
    {"drag 3", Drag(3, 0, 0), {"OnDragLeave"}},
    {"drag 4", Drag(4, 0, 0), {"CanDropFormats(50,80)"}},
    {"drag 5", Drag(5, 0, 0), {"OnDropText(3,50,80)"}},
    {"drag 6", Drag(6, 0, 0), {"OnDropImage(50,80)"}},
    {"drag 7", Drag(7, 0, 0), {"OnDropBlock(4,9,50,80)"}},
    {"drag 8", Drag(8, 0, 0), {"GetDragText"}},
    {"drag 9", Drag(9, 0, 0), {"GetDragImage"}},
    {"drag 10", Drag(10, 0, 0), {"GetDragBlock"}},
    {"drag 11", Drag(11, 0, 0), {}},
};

// Runs the table. As a worked row, mouse 0 at window (300, 60) must arrive as ((300 + 100) / 2,
// (60 + 40) / 0.5) = (200, 200), and mouse 4 at (-120, -50) as (-10, -20), so negative points are
// neither clamped nor dropped.
TEST(ViewRouting, EachKindReachesItsOperationAndIsPassedOn) {
    FakeViewHost host;
    host.origin = CZRPoint(100, 40);
    for (const RouteCase& c : kRoutes) {
        // A new view for each row gives an empty log; otherwise the entries of earlier rows would
        // spoil the comparison of the whole vector.
        LoggingView view(&host);
        *view.GetScale() = {2.0, 0.5};
        CountingListener behind;
        // The qualified name calls the broadcaster's own AddListener and skips what the view does
        // when something is attached to it, so the listener is registered and nothing else
        // happens.
        view.CZRBroadcaster::AddListener(&behind);
        std::unique_ptr<CZRNotification> n = c.make();
        // True is expected even for kinds without an operation, such as mouse 13: belonging to a
        // known notification class is enough to count as handled and to be passed on.
        EXPECT_TRUE(view.OnNotify(nullptr, n.get())) << c.what;
        EXPECT_EQ(view.log, c.expected) << c.what;
        EXPECT_EQ(behind.heard, 1) << c.what << " is passed on to the view's listeners";
    }
}

// Checks the way back: after the operation has run, its answer must stand in the notification,
// since the sender has no other means of reading it.
TEST(ViewRouting, ResultsAreWrittenIntoTheNotification) {
    LoggingView view;
    CZRNotificationScroll h(CZRNotificationScroll::kValidateH, 1, 30.0);
    view.OnNotify(nullptr, &h);
    // LoggingView adds 1 to the proposed 30, so 31 can only be the operation's return value.
    EXPECT_EQ(h.result, 31.0);
    CZRNotificationScroll q(CZRNotificationScroll::kQuery, 0, 0.0);
    view.OnNotify(nullptr, &q);
    EXPECT_EQ(q.options, 1u);
    CZRNotificationPrint pages(CZRNotificationPrint::kPageCount, 1);
    view.OnNotify(nullptr, &pages);
    EXPECT_EQ(pages.argument, 7);

    const int32_t formats[] = {5, 6, 9};
    CZRNotificationDragNDrop choose(CZRNotificationDragNDrop::kChooseFormat);
    choose.formats = formats;
    choose.count = 3;
    // Among {5, 6, 9} LoggingView chooses the last, so the format field must change to 9.
    view.OnNotify(nullptr, &choose);
    EXPECT_EQ(choose.format, 9);
    EXPECT_EQ(view.lastView, &view) << "the view passes itself as the view argument";

    CZRNotificationDragNDrop text(CZRNotificationDragNDrop::kDragText);
    view.OnNotify(nullptr, &text);
    EXPECT_TRUE(text.result);
    EXPECT_EQ(text.text, u"offer");

    CZRNotificationDragNDrop none(CZRNotificationDragNDrop::kDragImage);
    // Preset to true, so the false below proves that a missing image is reported as a refusal and
    // not just left unwritten.
    none.result = true;
    view.OnNotify(nullptr, &none);
    EXPECT_FALSE(none.result);
    EXPECT_EQ(none.dragImage, nullptr);
    // Declared in the test body because both the view and the notification hold its address only;
    // no copy is made, as the pointer comparison at the end shows.
    KVBMContext picture;
    view.dragImage = &picture;
    CZRNotificationDragNDrop some(CZRNotificationDragNDrop::kDragImage);
    view.OnNotify(nullptr, &some);
    EXPECT_TRUE(some.result);
    EXPECT_EQ(some.dragImage, &picture);
}

// The counterpart to the unknown kinds in the routing table: a notification of a class the view
// does not deal with returns false, reaches no operation and is not passed on to the listeners. A
// null notification gets the same treatment.
TEST(ViewRouting, OtherNotificationsAreNeitherHandledNorPassedOn) {
    LoggingView view;
    CountingListener behind;
    view.CZRBroadcaster::AddListener(&behind);
    CZRNotificationMessage other(42);
    EXPECT_FALSE(view.OnNotify(nullptr, &other));
    EXPECT_FALSE(view.OnNotify(nullptr, nullptr));
    EXPECT_EQ(behind.heard, 0);
    EXPECT_TRUE(view.log.empty());
}

// An installed delegate replaces the view's own part for its group. The local structs override
// just a few operations, so the interfaces have to supply bodies for the rest.
TEST(ViewRouting, PrintingAndDropsGoToTheInstalledDelegates) {
    struct Printer : IZRPrintingDelegate {
        std::vector<int32_t> pages;
        void GetPageCount(int32_t& n) override { n = 3; }
        void PrintPage(int32_t page, IKVGraphics*) override { pages.push_back(page); }
    } printer;
    struct Dropper : IZRDragNDropDelegate {
        CZRPoint at;
        IZRView* view = nullptr;
        void OnDropText(const std::u16string&, CZRPoint* p, IZRView* v) override {
            // Copies the point, because the pointer need not be valid once the call has returned.
            at = *p;
            view = v;
        }
    } dropper;
    LoggingView view;
    // The view is given bare addresses. The printer and the dropper are declared before the view
    // and therefore destroyed after it, so the pointers stay good for the view's whole life.
    view.SetPrintingDelegate(&printer);
    view.SetDragNDropDelegate(&dropper);
    CZRNotificationPrint count(CZRNotificationPrint::kPageCount, 1);
    view.OnNotify(nullptr, &count);
    CZRNotificationPrint page(CZRNotificationPrint::kPrintPage, 2);
    view.OnNotify(nullptr, &page);
    CZRNotificationDragNDrop drop(CZRNotificationDragNDrop::kDropText);
    // With no host there is no origin to add, so at scale 2 the point (8, 6) must reach the
    // dropper as (4, 3).
    drop.point = CZRPoint(8, 6);
    *view.GetScale() = {2.0, 2.0};
    view.OnNotify(nullptr, &drop);
    EXPECT_EQ(count.argument, 3);
    EXPECT_EQ(printer.pages, std::vector<int32_t>{2});
    EXPECT_EQ(dropper.at.x, 4);
    EXPECT_EQ(dropper.at.y, 3);
    // Even when a separate delegate does the work, it is told which view the drop belongs to.
    EXPECT_EQ(dropper.view, &view);
    EXPECT_TRUE(view.log.empty()) << "the view's own parts are not asked";
}

// Going in, the origin is added and the sum divided by the scale; going out, the point is
// multiplied and the origin taken off: 200 * 2 - 100 = 300 and 200 * 0.5 - 40 = 60. Swapping the
// two steps would break the round trip.
TEST(ViewCoordinates, ScaleAndOriginMapBothWays) {
    FakeViewHost host;
    host.origin = CZRPoint(100, 40);
    LoggingView view(&host);
    *view.GetScale() = {2.0, 0.5};

    CZRPoint p(300, 60);
    view.WindowToView(p);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 200);
    view.ViewToWindow(p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 60);

    CZRRect r(300, 60, 500, 100);
    // Both corners go through the point rule: the right edge becomes (500 + 100) / 2 = 300 and the
    // bottom (100 + 40) / 0.5 = 280.
    view.WindowRectToView(r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 280);

    // Update-region questions are asked in window coordinates.
    view.IsPointInUpdateRegion(CZRPoint(200, 200));
    // An assertion rather than an expectation, because the lines below index the vector and must
    // not run when it is empty.
    ASSERT_EQ(host.pointsAsked.size(), 1u);
    EXPECT_EQ(host.pointsAsked[0].x, 300);
    EXPECT_EQ(host.pointsAsked[0].y, 60);
    // The corners are passed in reverse on purpose. The host must receive an ordered rectangle:
    // left 200 * 2 - 100 = 300, although 200 was given as the right edge, and bottom 280 * 0.5 -
    // 40 = 100.
    view.InvalidateViewRect(CZRRect(300, 280, 200, 200));
    ASSERT_EQ(host.invalidated.size(), 1u);
    EXPECT_EQ(host.invalidated[0].left, 300);
    EXPECT_EQ(host.invalidated[0].bottom, 100);
}

// A view without a host still has to answer. Points are converted by scale alone, so 300 / 2 = 150
// and 60 / 0.5 = 120, and the questions meant for a window get fixed answers.
TEST(ViewCoordinates, WithoutAHostOnlyTheScaleApplies) {
    LoggingView view;
    *view.GetScale() = {2.0, 0.5};
    CZRPoint p(300, 60);
    view.WindowToView(p);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 120);
    view.ViewToWindow(p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(view.GetCursorKind(), 1);
    // With no window to ask, the point and the rectangle both count as lying in the update region,
    // so drawing code that tests the region first would skip nothing.
    EXPECT_TRUE(view.IsPointInUpdateRegion(CZRPoint(-5, 9000)));
    EXPECT_TRUE(view.IsRectInUpdateRegion(CZRRect(1, 2, 3, 4)));
    // Callers have to check for null: outside a painting host there is no painter to return.
    EXPECT_EQ(view.GetGraphics(), nullptr);
    EXPECT_FALSE(view.IsVisible());
    EXPECT_EQ(view.GetView(), &view);
    const CZRRect client = view.GetClientRect();
    EXPECT_EQ(client.right - client.left, 0);
}

// Follows one view through attachment, repeated attachment and removal. The host pointer, the
// Attached and Detached calls and the scroll bar wishes all have to move together.
TEST(ViewChain, AttachedViewsShareTheHostAndHearTheirAttachment) {
    FakeViewHost host;
    LoggingView a(&host);
    LoggingView b;
    // The first argument is the vertical bar and the second the horizontal one, as the host's two
    // flags show further down. The wish is kept until there is a host to tell.
    b.SetScrollBars(false, true);
    EXPECT_TRUE(host.log.empty()) << "a view without a host only stores its wishes";

    // One call does three things: it gives B the host of A, tells B that it was attached, and
    // sends B's stored scroll bar wish to the host.
    a.AddListener(&b);
    EXPECT_EQ(b.GetHost(), &host);
    EXPECT_EQ(b.log, std::vector<std::string>{"Attached"});
    EXPECT_EQ(host.log, std::vector<std::string>{"SetScrollBars"});
    EXPECT_FALSE(host.scrollBarsVertical);
    EXPECT_TRUE(host.scrollBarsHorizontal);

    a.AddListener(&b);  // again: still attached once, but told again
    EXPECT_EQ(a.GetListeners().size(), 1u);
    // The list of listeners ignores the duplicate, but the attachment call is repeated, so an
    // attachment hook has to tolerate running more than once.
    EXPECT_EQ(b.log.size(), 2u);

    CountingListener plain;
    a.AddListener(&plain);
    // The listener is no view, so taking it out must not touch the host that the remaining views
    // share.
    a.RemoveListener(&plain);
    EXPECT_EQ(b.GetHost(), &host) << "removing a plain listener leaves the views alone";

    a.RemoveListener(&b);
    // Removal clears the host, so B falls back to the fixed answers of a view without one.
    EXPECT_EQ(b.GetHost(), nullptr);
    EXPECT_EQ(b.log.back(), "Detached");
    EXPECT_TRUE(a.GetListeners().empty());
}

// One draw notification passes along the chain, and every view has to start from the window's
// transform. B therefore gets 60 / 3 by 30 / 3 = 20 by 10, worked out from the original rectangle
// and not from what A made of it.
TEST(ViewChain, ChainedViewsDrawAtTheirOwnScale) {
    FakeViewHost host;
    CKVRecordingGraphics painter;
    host.graphics = &painter;
    LoggingView a(&host);
    LoggingView b;
    a.AddListener(&b);
    *a.GetScale() = {2.0, 2.0};
    *b.GetScale() = {3.0, 3.0};

    CZRNotificationDraw draw(CZRRect(0, 0, 60, 30));
    EXPECT_TRUE(a.OnNotify(nullptr, &draw));

    const auto rects = painter.Calls("AddRectangle");
    ASSERT_EQ(rects.size(), 2u);
    // Each view adds the unit square at (1, 1): A at scale 2, B at its own scale 3.
    EXPECT_EQ(rects[0]->device.at(0).x, 2);
    EXPECT_EQ(rects[1]->device.at(0).x, 3) << "B must not draw at A's scale times its own";
    // Each saved transform must have been restored. One left on the stack would shift whatever is
    // painted next with the same painter.
    EXPECT_EQ(painter.TransformDepth(), 0u);
    EXPECT_EQ(painter.Transform().m11, 1.0) << "the window's transform is handed back intact";
    // Looks at the last entry because B's log already holds "Attached" from joining the chain.
    EXPECT_EQ(a.log.back(), "Draw(0,0,30,15)");
    EXPECT_EQ(b.log.back(), "Draw(0,0,20,10)");
}

// The host is there but has no painter. The notification still counts as handled, yet Draw must
// not run: LoggingView::Draw uses its painter without a check, as an override may.
TEST(ViewChain, NoPainterNoDrawing) {
    FakeViewHost host;
    LoggingView view(&host);
    CZRNotificationDraw draw(CZRRect(0, 0, 10, 10));
    EXPECT_TRUE(view.OnNotify(nullptr, &draw));
    EXPECT_TRUE(view.log.empty());
}

}  // namespace
