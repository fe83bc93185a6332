#include "framework/kernel/application.h"

namespace {

// Not owned: the auto-release list deletes it at exit, and its destructor clears this.
CZRApplication* g_application = nullptr;

}  // namespace

const ClassID* IZRApplicationDelegate::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRApplicationDelegate);
}

const ClassID* IZRApplication::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRApplication);
}

CZRApplication::~CZRApplication() {
    if (g_application == this) {
        g_application = nullptr;
    }
}

const ClassID* CZRApplication::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRApplication);
}

bool CZRApplication::OnStart() {
    return InitInstance() && (ProcessCommandLine() || StartDefault());
}

bool CZRApplication::OnExit() {
    ExitInstance();
    return true;
}

CZRApplication* GetZRApplication() {
    if (!g_application) {
        // Owned by the auto-release list, which deletes it at process exit.
        g_application = new CZRApplication();
    }
    return g_application;
}
