/*
 * Answers autostart and trash calls with functions set by the test. Each call is recorded, then
 * the function is copied under the lock and run without it, so it may itself use the fake's
 * functions that lock the state. Without a function, autostart answers 0 and trash fails.
 */
#include <cstring>

#include "native/fake/fake_state.h"

namespace fake {
using detail::state;

void detail::resetSystem(State& s) {
    s.autostart = nullptr;
    s.trash = nullptr;
}

void setAutostart(std::function<int32_t(int32_t, std::string&)> answer) {
    std::lock_guard lock(state().mu);
    state().autostart = std::move(answer);
}

void setTrash(std::function<bool(const std::string&, std::string&)> answer) {
    std::lock_guard lock(state().mu);
    state().trash = std::move(answer);
}

}  // namespace fake

namespace {
// Cuts the text to size - 1 bytes and ends it with a zero; a null or empty buffer is left alone.
void putError(const std::string& text, char* err, int32_t size) {
    if (!err || size <= 0) return;
    std::strncpy(err, text.c_str(), size - 1);
    err[size - 1] = 0;
}

int32_t autostart(int32_t action, char* err, int32_t err_size) {
    fake::record("zt_autostart", {std::to_string(action)});
    std::function<int32_t(int32_t, std::string&)> answer;
    {
        std::lock_guard lock(fake::state().mu);
        answer = fake::state().autostart;
    }
    if (!answer) return 0;
    std::string error;
    int32_t status = answer(action, error);
    // Only a negative status carries an error text; otherwise err stays as the caller had it.
    if (status < 0) putError(error, err, err_size);
    return status;
}

int32_t trash(const char* path, char* err, int32_t err_size) {
    fake::record("zt_trash", {path ? path : ""});
    std::function<bool(const std::string&, std::string&)> answer;
    {
        std::lock_guard lock(fake::state().mu);
        answer = fake::state().trash;
    }
    // This text is reported when no answer is set, or when the answer fails without changing it.
    std::string error = "неизвестная ошибка";
    if (answer && answer(path ? path : "", error)) return 1;
    putError(error, err, err_size);
    return 0;
}

const zt_system_area kSystem = {.autostart = autostart, .trash = trash};

}  // namespace

const zt_system_area* fake::system() { return &kSystem; }
