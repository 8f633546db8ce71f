// The telephony service: line devices over the installed modems, dialling
// locations and number translation from the registry, the dialling-properties
// program, and voice calls on the modem whose states reach the application
// through its initialising thread's message queue.
#include "platform/telephony.h"

#include "platform/interaction.h"
#include "platform/modem.h"
#include "platform/registry.h"
#include "platform/translation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform::telephony {
namespace {

// Interface versions served: 1.3 and 1.4.
constexpr uint32_t VERSION_LOW = 0x00010003;
// Both bounds are inclusive. The major number sits in the upper 16 bits, so comparing versions as
// plain integers orders them correctly.
constexpr uint32_t VERSION_HIGH = 0x00010004;

constexpr std::string_view TELEPHONY_KEY = "Plataforma\\Telefonia";
// Each location is a subkey named by its decimal id; subkeys with other names are skipped by
// locations().
constexpr std::string_view LOCATIONS_KEY = "Plataforma\\Telefonia\\Ubicaciones";
constexpr std::string_view COUNTRIES_KEY = "Plataforma\\Telefonia\\Paises";

// A device id is an index into `devices`. Because the list is copied once per application, ids
// keep their meaning even if modems are installed or removed later.
struct AppRecord {
    Callback callback = nullptr;
    uintptr_t instance = 0;
    uint32_t thread = 0;               // where the callback runs
    std::vector<modem::Modem> devices; // line devices, fixed at initialisation
};

// Shared by the call map, the line and the worker's own lambda, so the record outlives its removal
// from the maps for as long as runCall still uses it.
struct CallRecord {
    Call id = 0;
    App app = 0;
    Line line = 0;
    // Opened by makeCall; once the worker starts, the descriptor belongs to runCall, which closes
    // it and sets it back to -1.
    int fd = -1;
    modem::Modem modem;
    std::string digits;
    modem::Signal cancel;
    std::unique_ptr<modem::Log> log;
    // Atomic because the worker changes it without holding the service lock, while makeCall reads
    // it to decide whether the line is free.
    std::atomic<uint32_t> state{CALLSTATE_DIALING};
    std::thread worker;
};

// A line has at most one call. The pointer is null until the first makeCall, and an ended call
// stays here until the next makeCall or the closing of the line collects it.
struct LineRecord {
    App app = 0;
    uint32_t device = 0;
    std::shared_ptr<CallRecord> call;
};

// `lock` guards the maps and both counters. It is not recursive, and it must not be held while
// joining a call's worker: the worker takes it in notify, so the two would wait for each other
// forever.
struct Service {
    std::mutex lock;
    uint32_t nextHandle = 1;
    int32_t nextRequest = 1;
    std::map<App, AppRecord> apps;
    std::map<Line, LineRecord> lines;
    std::map<Call, std::shared_ptr<CallRecord>> calls;

    // Applications, lines and calls draw from this one counter, and 0 is never handed out. After
    // 0xFFFFFFFF the counter wraps to 0; the next request then sets it to 2 and returns 1.
    uint32_t handle() { return nextHandle == 0 ? (nextHandle = 2) - 1 : nextHandle++; }
    int32_t request() { return nextRequest > 0 ? nextRequest++ : (nextRequest = 2) - 1; }
};

// Never destroyed: call threads may still run while the process exits.
Service& service() {
    static auto* s = new Service;
    return *s;
}

bool versionSupported(uint32_t version) {
    return version >= VERSION_LOW && version <= VERSION_HIGH;
}

// Queues the callback on the application's thread; it is not run when the
// application has shut down meanwhile.
void notify(App app, uint32_t handle, uint32_t message, uintptr_t p1, uintptr_t p2) {
    // Only the thread id is fetched now, and the lock is released before queueing. The application
    // is looked up again when the queued function runs, since it may have shut down in between.
    uint32_t thread = 0;
    {
        std::lock_guard g(service().lock);
        auto it = service().apps.find(app);
        if (it == service().apps.end())
            return;
        thread = it->second.thread;
    }
    window::postCall(thread, [app, handle, message, p1, p2] {
        Callback callback = nullptr;
        uintptr_t instance = 0;
        {
            std::lock_guard g(service().lock);
            auto it = service().apps.find(app);
            if (it == service().apps.end())
                return;
            // Copied out so that the callback runs without the lock: it may well call back into
            // this service, whose functions take the same mutex.
            callback = it->second.callback;
            instance = it->second.instance;
        }
        if (callback)
            callback(handle, message, instance, p1, p2, 0);
    });
}

// The exchange stores the new state and detects a change in one atomic step, so setting the same
// state twice in a row sends one message. The initial DIALING state does not come through here;
// makeCall announces it itself.
void changeState(CallRecord& call, uint32_t state) {
    if (call.state.exchange(state) == state)
        return;
    notify(call.app, call.id, LINE_CALLSTATE, state, 0);
}

void endCall(CallRecord& call) {
    // A connected or dialling call reports DISCONNECTED and then IDLE. One already disconnected
    // reports just IDLE, and one already idle reports nothing.
    if (call.state.load() != CALLSTATE_IDLE && call.state.load() != CALLSTATE_DISCONNECTED)
        changeState(call, CALLSTATE_DISCONNECTED);
    changeState(call, CALLSTATE_IDLE);
}

// The call's own thread: initialise, dial with ";" so that the modem returns
// to command mode with the voice call up, then wait for the network to
// release it (an unsolicited NO CARRIER) or for the drop.
void runCall(CallRecord& call) {
    modem::Line line(call.fd, &call.cancel, call.log.get());
    modem::Reply reply = modem::initialise(line, call.modem.userInit);
    if (reply.result == modem::Result::Ok) {
        // The time allowed for dialling depends on the modem registers set in the user's own
        // initialisation commands and on the digits to dial, not on a fixed limit.
        auto registers = modem::registersOf(call.modem.userInit);
        // `reply` is reused on purpose: a failed initialisation skips dialling, a failed dial
        // skips the connected state, and both fall through to the shared closing steps below.
        reply = modem::command(line, "DT" + call.digits + ";",
                               modem::Deadline::after(modem::dialWaitMs(registers, call.digits)));
    }
    if (reply.result == modem::Result::Ok) {
        changeState(call, CALLSTATE_CONNECTED);
        // No deadline here: the call lasts until the network or the caller
        // ends it, and the wait costs nothing meanwhile.
        std::string got;
        for (;;) {
            auto w = line.next(&got, modem::Deadline::never());
            // An overlong line does not end the call. What was received of it is discarded and the
            // wait starts again.
            if (w == modem::Line::Wait::TooLong) {
                line.discard();
                continue;
            }
            // Any other outcome than a line ends the wait, and so does a NO CARRIER line. Other
            // lines from the modem are read and ignored.
            if (w != modem::Line::Wait::Line || modem::classify(got) == modem::Result::NoCarrier)
                break;
        }
    }
    if (call.cancel.raised()) {
        // Dropped: hang up in words as well; closing the port drops DTR.
        if (call.log)
            call.log->sent("ATH");
        // The result is ignored because the port is closed next in either case. The count of 4
        // covers "ATH" and the carriage return, without the string's terminator.
        [[maybe_unused]] auto n = ::write(call.fd, "ATH\r", 4);
    }
    ::close(call.fd);
    // The port must be closed before endCall sets IDLE: from that moment makeCall accepts a new
    // call on this line and opens the port again.
    call.fd = -1;
    endCall(call);
}

// Stops a call's thread and forgets the call. Called without the lock.
void finishCall(const std::shared_ptr<CallRecord>& call) {
    // Raised before the join; otherwise the join would last as long as the network kept the call
    // up, since a connected call waits without a deadline.
    call->cancel.raise();
    // A thread that drop has already joined is no longer joinable, and a thread cannot join
    // itself; both cases go straight on to forgetting the call.
    if (call->worker.joinable() && call->worker.get_id() != std::this_thread::get_id())
        call->worker.join();
    std::lock_guard g(service().lock);
    service().calls.erase(call->id);
}

// The line leaves the map first, under the lock, and its call is finished afterwards without it. A
// makeCall that is opening the port at that moment finds the line gone on its second lookup and
// gives up. An unknown handle is ignored.
void closeLine(Line line) {
    std::shared_ptr<CallRecord> call;
    {
        std::lock_guard g(service().lock);
        auto it = service().lines.find(line);
        if (it == service().lines.end())
            return;
        call = it->second.call;
        service().lines.erase(it);
    }
    if (call)
        finishCall(call);
}

// Fills a record with a variable part: `parts` are appended after the fixed
// part when everything fits. Returns false when even the fixed part does not.
struct Text {
    std::string text; // written with its terminator
    // `size` and `offset` point at the fields that describe this text. They are written when the
    // text is placed, so the structure holding them must not move before then.
    uint32_t* size;
    uint32_t* offset;
};

// With a fixed part of 100 bytes and the texts "ab" and "", needed is 100 + 3 + 1 = 104. A
// totalSize of 103 gets neededSize 104, usedSize 100 and no texts, so the caller can retry with
// more room; 104 puts "ab" at offset 100 and "" at 103. Callers have already checked that the
// fixed part fits.
void placeTexts(uint8_t* record, uint32_t fixed, std::vector<Text> parts, uint32_t* neededSize,
                uint32_t* usedSize, uint32_t totalSize) {
    uint32_t needed = fixed;
    for (auto& p : parts)
        needed += static_cast<uint32_t>(p.text.size() + 1);
    *neededSize = needed;
    if (needed > totalSize) {
        *usedSize = fixed;
        return;
    }
    uint32_t at = fixed;
    for (auto& p : parts) {
        std::memcpy(record + at, p.text.c_str(), p.text.size() + 1);
        *p.size = static_cast<uint32_t>(p.text.size() + 1);
        *p.offset = at;
        at += *p.size;
    }
    *usedSize = at;
}

// Clears the record after its totalSize field, as far as it reaches.
template <class Record> void clearFixed(Record* r) {
    // Relies on totalSize being the record's first four bytes and at least 4; callers check it
    // against the full record size first. For an 80-byte record with totalSize 200, bytes 4 to 79
    // are cleared and the space for texts is left alone.
    uint32_t total = r->totalSize;
    std::memset(reinterpret_cast<uint8_t*>(r) + sizeof(uint32_t), 0,
                std::min<size_t>(total, sizeof(Record)) - sizeof(uint32_t));
}

// The read's status is dropped, so callers cannot tell a stored empty text from one that could not
// be read.
std::string readText(std::string_view path, std::string_view name) {
    std::string value;
    registry::readString(registry::LOCAL_MACHINE, path, name, &value);
    return value;
}

uint32_t readNumber(std::string_view path, std::string_view name, uint32_t fallback) {
    uint32_t value = fallback;
    registry::readDword(registry::LOCAL_MACHINE, path, name, &value);
    return value;
}

std::optional<uint32_t> parseId(const std::string& name) {
    // Nine digits at most, so the largest value, 999999999, fits in 32 bits and stoul can neither
    // overflow nor throw. "12" gives 12; "", "7a" and "-1" give none.
    if (name.empty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(name));
}

// What the translation requests need: the current location and its country.
int32_t currentRules(Location* here, Country* home) {
    auto all = locations();
    auto id = currentLocation();
    // With no locations the function stops here and leaves both outputs untouched.
    if (all.empty() || !id)
        return ERR_NO_LOCATIONS;
    *here = *std::find_if(all.begin(), all.end(), [&](const Location& l) { return l.id == *id; });
    *home = country(here->country);
    return 0;
}

// Takes the service lock itself, so it must be called without it. The application is checked
// before the device, valid ids run from 0 to the number of devices minus one, and the modem is
// handed out as a copy that stays usable after the lock is released.
int32_t checkDevice(App app, uint32_t device, modem::Modem* modemOut = nullptr) {
    std::lock_guard g(service().lock);
    auto it = service().apps.find(app);
    if (it == service().apps.end())
        return ERR_INVALID_APP_HANDLE;
    if (device >= it->second.devices.size())
        return ERR_BAD_DEVICE_ID;
    if (modemOut)
        *modemOut = it->second.devices[device];
    return 0;
}

} // namespace

// ---- registration

int32_t initialize(App* app, Callback callback, uintptr_t instance, const char* appName,
                   uint32_t* numDevices) {
    if (!app || !numDevices)
        return ERR_INVALID_POINTER;
    AppRecord record;
    record.callback = callback;
    record.instance = instance;
    // Whichever thread calls initialize receives all later callbacks, so that thread has to keep
    // processing its message queue.
    record.thread = window::currentThread();
    // The modems are listed before the lock is taken, so calls in progress are not held up by it.
    // Finding none is not an error: the application is registered with 0 devices.
    record.devices = modem::installed();
    std::lock_guard g(service().lock);
    App id = service().handle();
    *numDevices = static_cast<uint32_t>(record.devices.size());
    service().apps.emplace(id, std::move(record));
    *app = id;
    return 0;
}

int32_t shutdown(App app) {
    // The handles are collected first because closeLine takes the lock itself and erases from the
    // map walked here.
    std::vector<Line> lines;
    {
        std::lock_guard g(service().lock);
        if (!service().apps.count(app))
            return ERR_INVALID_APP_HANDLE;
        for (auto& [id, line] : service().lines)
            if (line.app == app)
                lines.push_back(id);
    }
    for (Line l : lines)
        closeLine(l);
    std::lock_guard g(service().lock);
    // Erased last, once the application's calls have ended. Callbacks still queued at this point
    // find no application and do nothing.
    service().apps.erase(app);
    return 0;
}

int32_t negotiateApiVersion(App app, uint32_t device, uint32_t lowVersion, uint32_t highVersion,
                            uint32_t* version) {
    if (int32_t e = checkDevice(app, device))
        return e;
    if (!version)
        return ERR_INVALID_POINTER;
    // The caller's range must overlap the served one, and a reversed range is refused. A range of
    // 1.0 to 2.0 settles on 1.4, and 1.0 to 1.3 on 1.3.
    if (lowVersion > VERSION_HIGH || highVersion < VERSION_LOW || lowVersion > highVersion)
        return ERR_INCOMPATIBLE_API_VERSION;
    *version = std::min(highVersion, VERSION_HIGH);
    return 0;
}

// ---- capabilities

int32_t getDevCaps(App app, uint32_t device, uint32_t version, LineDevCaps* caps) {
    modem::Modem m;
    if (int32_t e = checkDevice(app, device, &m))
        return e;
    if (!versionSupported(version))
        return ERR_INCOMPATIBLE_API_VERSION;
    if (!caps)
        return ERR_INVALID_POINTER;
    if (caps->totalSize < sizeof(LineDevCaps))
        return ERR_STRUCTURE_TOO_SMALL;
    // Must follow the size check, since the fields set below reach to the end of the fixed part.
    clearFixed(caps);
    caps->permanentLineId = device;
    caps->stringFormat = 1;
    caps->addressModes = ADDRESSMODE_ADDRESSID;
    caps->numAddresses = 1;
    caps->bearerModes = BEARERMODE_VOICE;
    caps->maxRate = 33600;
    caps->mediaModes = MEDIAMODE_DATAMODEM;
    // A name that does not fit is no error: the call still returns 0, and the caller sees
    // neededSize above its totalSize.
    placeTexts(reinterpret_cast<uint8_t*>(caps), sizeof(LineDevCaps),
               {{m.name, &caps->lineNameSize, &caps->lineNameOffset}}, &caps->neededSize,
               &caps->usedSize, caps->totalSize);
    return 0;
}

int32_t getTranslateCaps(App app, uint32_t version, TranslateCaps* caps) {
    {
        std::lock_guard g(service().lock);
        if (!service().apps.count(app))
            return ERR_INVALID_APP_HANDLE;
    }
    if (!versionSupported(version))
        return ERR_INCOMPATIBLE_API_VERSION;
    if (!caps)
        return ERR_INVALID_POINTER;
    if (caps->totalSize < sizeof(TranslateCaps))
        return ERR_STRUCTURE_TOO_SMALL;
    clearFixed(caps);
    auto all = locations();
    caps->numLocations = static_cast<uint32_t>(all.size());
    // 0 stands for no location at all; locations() never lists an entry with that id.
    caps->currentLocationId = currentLocation().value_or(0);

    // The location list, then each location's texts.
    uint32_t listAt = sizeof(TranslateCaps);
    uint32_t listSize = static_cast<uint32_t>(all.size() * sizeof(LocationEntry));
    // Sized in advance and never resized, because `texts` keeps pointers into its elements. The
    // entries are built here and copied to the caller's record once their offsets are known.
    std::vector<LocationEntry> entries(all.size());
    std::vector<Text> texts;
    for (size_t i = 0; i < all.size(); ++i) {
        auto& e = entries[i];
        e.permanentLocationId = all[i].id;
        e.countryCode = all[i].country;
        e.preferredCardId = all[i].card;
        e.options = all[i].pulse ? LOCATIONOPTION_PULSEDIAL : 0;
        texts.push_back({all[i].name, &e.locationNameSize, &e.locationNameOffset});
        texts.push_back({all[i].areaCode, &e.areaCodeSize, &e.areaCodeOffset});
        texts.push_back({all[i].linePrefix, &e.localAccessCodeSize, &e.localAccessCodeOffset});
        texts.push_back({all[i].internationalPrefix, &e.longDistanceAccessCodeSize,
                         &e.longDistanceAccessCodeOffset});
        texts.push_back({all[i].callWaiting, &e.cancelCallWaitingSize, &e.cancelCallWaitingOffset});
    }
    // The layout is the fixed part, then the array of entries, then the texts, each with its
    // terminator. Two locations whose ten texts have one character each need 20 bytes beyond the
    // entries.
    uint32_t needed = listAt + listSize;
    for (auto& t : texts)
        needed += static_cast<uint32_t>(t.text.size() + 1);
    caps->neededSize = needed;
    caps->usedSize = sizeof(TranslateCaps);
    // Too little room still returns 0. The number of locations and neededSize are filled in, while
    // the list's size and offset stay 0 from clearFixed.
    if (needed > caps->totalSize)
        return 0;
    auto* bytes = reinterpret_cast<uint8_t*>(caps);
    uint32_t at = listAt + listSize;
    for (auto& t : texts) {
        // Offsets count from the start of the whole record, not from the entry that holds them.
        std::memcpy(bytes + at, t.text.c_str(), t.text.size() + 1);
        *t.size = static_cast<uint32_t>(t.text.size() + 1);
        *t.offset = at;
        at += *t.size;
    }
    // The entries are copied after the loop because it is the loop that writes their sizes and
    // offsets. An empty list is skipped, as its data pointer may be null.
    if (listSize)
        std::memcpy(bytes + listAt, entries.data(), listSize);
    caps->locationListSize = listSize;
    caps->locationListOffset = listAt;
    caps->usedSize = at;
    return 0;
}

// ---- translation

int32_t translateAddress(App app, uint32_t device, uint32_t version, const char* canonical,
                         uint32_t card, uint32_t options, TranslateOutput* output) {
    if (int32_t e = checkDevice(app, device))
        return e;
    if (!versionSupported(version))
        return ERR_INCOMPATIBLE_API_VERSION;
    if (!canonical || !output)
        return ERR_INVALID_POINTER;
    if (output->totalSize < sizeof(TranslateOutput))
        return ERR_STRUCTURE_TOO_SMALL;
    Location here;
    Country home;
    if (int32_t e = currentRules(&here, &home))
        return e;
    // No calling cards are kept on this machine: whatever the card setting or
    // its override, the number is dialled without one.
    (void)card;
    (void)options;
    Translation t;
    if (int32_t e = translate(here, home, canonical, &t))
        return e;
    // Cleared only once the translation has succeeded, so every error return leaves the caller's
    // record as it was.
    clearFixed(output);
    output->currentCountry = here.country;
    output->destCountry = t.destCountry;
    output->translateResults = t.results;
    // The dialable text also serves as the displayable one and is stored twice, each copy with its
    // own offset: a 9-character number takes 20 bytes.
    placeTexts(reinterpret_cast<uint8_t*>(output), sizeof(TranslateOutput),
               {{t.dialable, &output->dialableStringSize, &output->dialableStringOffset},
                {t.dialable, &output->displayableStringSize, &output->displayableStringOffset}},
               &output->neededSize, &output->usedSize, output->totalSize);
    return 0;
}

int32_t translateDialog(App app, uint32_t device, uint32_t version, window::Hwnd owner,
                        const char* address) {
    if (int32_t e = checkDevice(app, device))
        return e;
    if (!versionSupported(version))
        return ERR_INCOMPATIBLE_API_VERSION;
    auto code = interaction::runModal("C:\\WINDOWS\\propmarc.exe", owner);
    if (!code)
        return ERR_OPERATION_FAILED;
    // Exit code 0 counts as accepted and any other as cancelled; having no exit code at all was
    // reported above as a failed operation.
    return *code == 0 ? 0 : ERR_CANCELLED;
}

// ---- lines and calls

int32_t open(App app, uint32_t device, Line* line, uint32_t version, uint32_t privileges,
             uint32_t mediaModes) {
    if (int32_t e = checkDevice(app, device))
        return e;
    if (!versionSupported(version))
        return ERR_INCOMPATIBLE_API_VERSION;
    if (!line)
        return ERR_INVALID_POINTER;
    // checkDevice has released the lock by now, so it can be taken again. Opening a line does not
    // touch the modem's port, which makeCall opens for each call, so several lines may be open on
    // one device.
    std::lock_guard g(service().lock);
    Line id = service().handle();
    service().lines[id] = LineRecord{app, device, nullptr};
    *line = id;
    return 0;
}

int32_t close(Line line) {
    {
        std::lock_guard g(service().lock);
        // Checked here because closeLine says nothing about an unknown handle.
        if (!service().lines.count(line))
            return ERR_INVALID_LINE_HANDLE;
    }
    closeLine(line);
    return 0;
}

int32_t makeCall(Line line, Call* call, const char* destination, uint32_t countryCode,
                 const CallParams* params) {
    if (!call)
        return ERR_INVALID_POINTER;
    // A null destination becomes an empty one and is refused with it. Up to 128 characters are
    // accepted, provided that all can be dialled.
    std::string digits = destination ? destination : "";
    if (digits.empty() || digits.size() > 128 || !modem::dialCharacters(digits))
        return ERR_INVALID_ADDRESS;
    if (params && params->totalSize < sizeof(CallParams))
        return ERR_STRUCTURE_TOO_SMALL;

    std::shared_ptr<CallRecord> previous;
    App app = 0;
    uint32_t device = 0;
    {
        std::lock_guard g(service().lock);
        auto it = service().lines.find(line);
        if (it == service().lines.end())
            return ERR_INVALID_LINE_HANDLE;
        // Only a call that has reached IDLE may be replaced; in any earlier state the line is
        // busy.
        if (it->second.call && it->second.call->state.load() != CALLSTATE_IDLE)
            return ERR_RESOURCE_UNAVAILABLE;
        // Moved out under the lock so that closeLine cannot find the same call, then finished
        // without the lock because its worker may still need it for a last notification.
        previous = std::move(it->second.call);
        app = it->second.app;
        device = it->second.device;
    }
    if (previous)
        finishCall(previous);
    modem::Modem m;
    // Checked again because the lock was released and the application may have shut down
    // meanwhile.
    if (int32_t e = checkDevice(app, device, &m))
        return e;
    // The modem's settings as they are now: callers change its extra
    // commands between opening the service and placing the call.
    if (auto now = modem::byName(m.name))
        m = *now;

    auto record = std::make_shared<CallRecord>();
    modem::PortError why;
    // Opened before the call gets a handle or enters the maps, so a failure here leaves no
    // half-made call to undo.
    record->fd = modem::openPort(m.port, &why, m.speed);
    if (record->fd < 0)
        return why == modem::PortError::InUse ? ERR_RESOURCE_UNAVAILABLE : ERR_OPERATION_FAILED;
    record->app = app;
    record->line = line;
    record->modem = m;
    record->digits = digits;
    if (m.log)
        record->log = modem::Log::open(m.name);
    int32_t request;
    {
        std::lock_guard g(service().lock);
        // The port was opened without the lock, so the line may have been closed in the meantime.
        // No worker exists yet to close the descriptor, hence the explicit close.
        auto it = service().lines.find(line);
        if (it == service().lines.end()) {
            ::close(record->fd);
            return ERR_INVALID_LINE_HANDLE;
        }
        record->id = service().handle();
        request = service().request();
        it->second.call = record;
        service().calls[record->id] = record;
    }
    *call = record->id;
    // Queued before the worker starts, so the application sees the reply, then DIALING, then
    // whatever the worker reports. The reply carries the line's handle and the returned request
    // number; the state messages carry the call's handle.
    notify(app, line, LINE_REPLY, static_cast<uintptr_t>(request), 0);
    notify(app, record->id, LINE_CALLSTATE, CALLSTATE_DIALING, 0);
    record->worker = std::thread([record] { runCall(*record); });
    return request;
}

int32_t drop(Call call) {
    std::shared_ptr<CallRecord> record;
    {
        std::lock_guard g(service().lock);
        auto it = service().calls.find(call);
        if (it == service().calls.end())
            return ERR_INVALID_CALL_HANDLE;
        record = it->second;
    }
    // After the join the port is closed and the final states are queued. The call stays in the
    // map, so its handle remains valid until the line is reused or closed, and a second drop
    // returns 0.
    record->cancel.raise();
    if (record->worker.joinable())
        record->worker.join();
    return 0;
}

// ---- locations

std::vector<Location> locations() {
    std::vector<Location> all;
    for (auto& sub : registry::subkeyNames(registry::LOCAL_MACHINE, LOCATIONS_KEY)) {
        auto id = parseId(sub);
        // Id 0 is reserved: saveLocation takes it to mean a new location.
        if (!id || *id == 0)
            continue;
        std::string path = std::string(LOCATIONS_KEY) + "\\" + sub;
        Location l;
        l.id = *id;
        l.name = readText(path, "Nombre");
        l.country = readNumber(path, "Pais", 34);
        l.areaCode = readText(path, "Prefijo");
        l.linePrefix = readText(path, "PrefijoLinea");
        l.internationalPrefix = readText(path, "PrefijoLineaInternacional");
        l.callWaiting = readText(path, "CodigoLlamadaEspera");
        l.pulse = readNumber(path, "Pulsos", 0) != 0;
        l.card = readNumber(path, "Tarjeta", 0);
        all.push_back(std::move(l));
    }
    return all;
}

std::optional<uint32_t> currentLocation() {
    auto all = locations();
    if (all.empty())
        return std::nullopt;
    // A stored id counts only while its location exists. If 5 is stored but just 2 and 3 remain,
    // the first one listed is used instead.
    uint32_t id = 0;
    if (registry::readDword(registry::LOCAL_MACHINE, TELEPHONY_KEY, "UbicacionActual", &id))
        for (auto& l : all)
            if (l.id == id)
                return id;
    return all.front().id;
}

// The id is not checked against the existing locations; currentLocation does that on reading.
bool setCurrentLocation(uint32_t id) {
    return registry::writeDword(registry::LOCAL_MACHINE, TELEPHONY_KEY, "UbicacionActual", id) ==
           registry::OK;
}

std::optional<uint32_t> saveLocation(const Location& location) {
    uint32_t id = location.id;
    // A new location gets the highest id plus one: after 1 and 4 comes 5, so gaps are not filled,
    // and the first ever gets 1.
    if (id == 0) {
        for (auto& l : locations())
            id = std::max(id, l.id);
        ++id;
    }
    std::string path = std::string(LOCATIONS_KEY) + "\\" + std::to_string(id);
    using registry::LOCAL_MACHINE;
    // The chain stops at the first write that fails. Values written before it stay in the
    // registry, and the caller gets no id.
    bool ok =
        registry::writeString(LOCAL_MACHINE, path, "Nombre", location.name) == 0 &&
        registry::writeDword(LOCAL_MACHINE, path, "Pais", location.country) == 0 &&
        registry::writeString(LOCAL_MACHINE, path, "Prefijo", location.areaCode) == 0 &&
        registry::writeString(LOCAL_MACHINE, path, "PrefijoLinea", location.linePrefix) == 0 &&
        registry::writeString(LOCAL_MACHINE, path, "PrefijoLineaInternacional",
                              location.internationalPrefix) == 0 &&
        registry::writeString(LOCAL_MACHINE, path, "CodigoLlamadaEspera", location.callWaiting) ==
            0 &&
        registry::writeDword(LOCAL_MACHINE, path, "Pulsos", location.pulse ? 1 : 0) == 0 &&
        registry::writeDword(LOCAL_MACHINE, path, "Tarjeta", location.card) == 0;
    if (!ok)
        return std::nullopt;
    return id;
}

// Deleting the current location leaves its id stored; currentLocation then falls back to the first
// remaining one.
bool deleteLocation(uint32_t id) {
    return registry::deleteKey(registry::LOCAL_MACHINE, std::string(LOCATIONS_KEY) + "\\" +
                                                            std::to_string(id)) == registry::OK;
}

std::vector<Country> countries() {
    std::vector<Country> all;
    for (auto& sub : registry::subkeyNames(registry::LOCAL_MACHINE, COUNTRIES_KEY))
        if (auto code = parseId(sub))
            all.push_back(country(*code));
    return all;
}

Country country(uint32_t code) {
    Country c;
    c.code = code;
    // Set before the reads so that a stored prefix can replace it. No status is checked, so an
    // unlisted code still gives a Country carrying that code.
    c.internationalPrefix = "00";
    std::string path = std::string(COUNTRIES_KEY) + "\\" + std::to_string(code);
    registry::readString(registry::LOCAL_MACHINE, path, "Nombre", &c.name);
    registry::readString(registry::LOCAL_MACHINE, path, "PrefijoInternacional",
                         &c.internationalPrefix);
    registry::readString(registry::LOCAL_MACHINE, path, "PrefijoNacional", &c.trunkPrefix);
    return c;
}

} // namespace platform::telephony
