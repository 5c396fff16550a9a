/*
 * Holds at most one dialog service in a function-local static and routes each common dialog's
 * Execute to it. DialogService asserts that a service is installed, so SetDialogService must run
 * before any dialog or message is shown.
 */
#include "Dialogs.h"

#include "Exceptions.h"

namespace {

std::unique_ptr<TDialogService>& CurrentService() {
    static std::unique_ptr<TDialogService> service;
    return service;
}

}  // namespace

TDialogService& DialogService() {
    auto& service = CurrentService();
    ZD_ASSERT(service != nullptr, "No dialog service installed");
    return *service;
}

std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service) {
    // Swapping hands the previous service back to the caller, who can reinstall it later.
    std::swap(CurrentService(), service);
    return service;
}

bool TOpenDialog::Execute() {
    return DialogService().ExecuteOpen(*this);
}
bool TSaveDialog::Execute() {
    return DialogService().ExecuteSave(*this);
}
bool TColorDialog::Execute() {
    return DialogService().ExecuteColor(*this);
}
bool TFontDialog::Execute() {
    return DialogService().ExecuteFont(*this);
}
