// The telephony service: line devices (one per installed modem, named as
// the modem), dialling locations, translation of canonical numbers
// ("+34 912345678") into dialable strings for the current location, the
// dialling-properties dialog, and voice calls to a digit string placed on
// the modem. Call-state notices reach the callback through the message queue
// of the thread that initialised the service (window::pumpOnce runs them).
//
// Records with a variable part follow the size protocol: the caller sets
// totalSize; the service fills what fits, sets neededSize (and usedSize) and
// gives ERR_STRUCTURE_TOO_SMALL only when even the fixed part does not fit.
#pragma once

#include "platform/api.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::telephony {

using App = uint32_t;  // registration of an application
using Line = uint32_t; // an open line device
using Call = uint32_t; // a placed call

// Results: 0 success, a positive request id for makeCall, negative errors.
inline constexpr int32_t ERR_BAD_DEVICE_ID = -0x7FFFFFFE;
inline constexpr int32_t ERR_INCOMPATIBLE_API_VERSION = -0x7FFFFFEC;
inline constexpr int32_t ERR_INVALID_ADDRESS = -0x7FFFFFDD;
inline constexpr int32_t ERR_INVALID_APP_HANDLE = -0x7FFFFFD9;
inline constexpr int32_t ERR_INVALID_CALL_HANDLE = -0x7FFFFFD8;
inline constexpr int32_t ERR_INVALID_LINE_HANDLE = -0x7FFFFFCF;
inline constexpr int32_t ERR_INVALID_POINTER = -0x7FFFFFC1;
inline constexpr int32_t ERR_NO_DEVICE = -0x7FFFFFB8;
inline constexpr int32_t ERR_OPERATION_FAILED = -0x7FFFFFB0;
inline constexpr int32_t ERR_RESOURCE_UNAVAILABLE = -0x7FFFFFAF;
inline constexpr int32_t ERR_STRUCTURE_TOO_SMALL = -0x7FFFFFAE;
inline constexpr int32_t ERR_INIFILE_CORRUPT = -0x7FFFFFE4;
inline constexpr int32_t ERR_NO_LOCATIONS = -0x7FFFFF7F; // no dialling location defined
inline constexpr int32_t ERR_CANCELLED = -0x7FFFFF7E;    // a dialog closed without success

// Callback messages and call states.
inline constexpr uint32_t LINE_CALLSTATE = 2;
inline constexpr uint32_t LINE_REPLY = 12;
inline constexpr uint32_t CALLSTATE_IDLE = 0x00000001;
inline constexpr uint32_t CALLSTATE_DIALING = 0x00000008;
inline constexpr uint32_t CALLSTATE_PROCEEDING = 0x00000200;
inline constexpr uint32_t CALLSTATE_CONNECTED = 0x00000100;
inline constexpr uint32_t CALLSTATE_DISCONNECTED = 0x00004000;

// (device/call handle, message, callback instance, param1, param2, param3);
// for LINE_CALLSTATE the first argument is the call and param1 the new state.
using Callback = void (*)(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                          uintptr_t param2, uintptr_t param3);

inline constexpr uint32_t CALLPRIVILEGE_NONE = 0x00000001;
inline constexpr uint32_t BEARERMODE_VOICE = 0x00000001;
inline constexpr uint32_t MEDIAMODE_DATAMODEM = 0x00000010;
inline constexpr uint32_t CALLPARAMFLAGS_IDLE = 0x00000002;
inline constexpr uint32_t ADDRESSMODE_ADDRESSID = 0x00000001;
inline constexpr uint32_t TRANSLATEOPTION_CARDOVERRIDE = 0x00000001;

// TranslateOutput::translateResults.
inline constexpr uint32_t TRANSLATERESULT_CANONICAL = 0x00000001;
inline constexpr uint32_t TRANSLATERESULT_INTERNATIONAL = 0x00000002;
inline constexpr uint32_t TRANSLATERESULT_LONGDISTANCE = 0x00000004;
inline constexpr uint32_t TRANSLATERESULT_LOCAL = 0x00000008;

// LocationEntry::options.
inline constexpr uint32_t LOCATIONOPTION_PULSEDIAL = 0x00000002;

#pragma pack(push, 4)

struct LineDevCaps { // fixed part: 252 bytes; the line name follows in the variable part
    uint32_t totalSize, neededSize, usedSize;
    uint32_t providerInfoSize, providerInfoOffset;
    uint32_t switchInfoSize, switchInfoOffset;
    uint32_t permanentLineId;
    uint32_t lineNameSize, lineNameOffset; // the modem's name, with terminator
    uint32_t stringFormat;                 // 1: ASCII
    uint32_t addressModes, numAddresses, bearerModes, maxRate, mediaModes;
    uint32_t reserved[47];
};

struct TranslateCaps { // fixed part: 44 bytes; location and card lists follow
    uint32_t totalSize, neededSize, usedSize;
    uint32_t numLocations, locationListSize, locationListOffset;
    uint32_t currentLocationId;
    uint32_t numCards, cardListSize, cardListOffset;
    uint32_t currentPreferredCardId;
};

struct TranslateOutput { // fixed part: 40 bytes; the strings follow
    uint32_t totalSize, neededSize, usedSize;
    uint32_t dialableStringSize, dialableStringOffset; // with terminator
    uint32_t displayableStringSize, displayableStringOffset;
    uint32_t currentCountry, destCountry;
    uint32_t translateResults;
};

struct CallParams { // 112 bytes
    uint32_t totalSize;
    uint32_t bearerMode, minRate, maxRate, mediaMode, callParamFlags;
    uint32_t addressMode, addressId;
    uint32_t dialParams[4]; // pause, dial speed, digit duration, wait for dial tone (ms)
    uint32_t origAddressSize, origAddressOffset;
    uint32_t displayableAddressSize, displayableAddressOffset;
    uint32_t calledPartySize, calledPartyOffset;
    uint32_t commentSize, commentOffset;
    uint32_t userUserInfoSize, userUserInfoOffset;
    uint32_t highLevelCompSize, highLevelCompOffset;
    uint32_t lowLevelCompSize, lowLevelCompOffset;
    uint32_t devSpecificSize, devSpecificOffset;
};

// One per location in the list of TranslateCaps; texts with terminator, at
// offsets from the start of the TranslateCaps record.
struct LocationEntry { // 56 bytes
    uint32_t permanentLocationId;
    uint32_t locationNameSize, locationNameOffset;
    uint32_t countryCode;
    uint32_t areaCodeSize, areaCodeOffset;
    uint32_t preferredCardId;
    uint32_t localAccessCodeSize, localAccessCodeOffset;               // outside line
    uint32_t longDistanceAccessCodeSize, longDistanceAccessCodeOffset; // international
    uint32_t cancelCallWaitingSize, cancelCallWaitingOffset;
    uint32_t options; // LOCATIONOPTION_PULSEDIAL
};

#pragma pack(pop)

static_assert(sizeof(LineDevCaps) == 252);
static_assert(sizeof(LocationEntry) == 56);
static_assert(sizeof(TranslateCaps) == 44);
static_assert(sizeof(TranslateOutput) == 40);
static_assert(sizeof(CallParams) == 112);

// Registers `appName` with `callback`; gives the number of line devices.
PLATFORM_API int32_t initialize(App* app, Callback callback, uintptr_t instance,
                                const char* appName, uint32_t* numDevices);
PLATFORM_API int32_t shutdown(App app);
PLATFORM_API int32_t negotiateApiVersion(App app, uint32_t device, uint32_t lowVersion,
                                         uint32_t highVersion, uint32_t* version);
PLATFORM_API int32_t getDevCaps(App app, uint32_t device, uint32_t version, LineDevCaps* caps);
PLATFORM_API int32_t getTranslateCaps(App app, uint32_t version, TranslateCaps* caps);
PLATFORM_API int32_t translateAddress(App app, uint32_t device, uint32_t version,
                                      const char* canonical, uint32_t card, uint32_t options,
                                      TranslateOutput* output);
// The dialling-properties dialog (a system program) modal to `owner`; 0 when
// it ended with success.
PLATFORM_API int32_t translateDialog(App app, uint32_t device, uint32_t version, window::Hwnd owner,
                                     const char* address);
PLATFORM_API int32_t open(App app, uint32_t device, Line* line, uint32_t version,
                          uint32_t privileges, uint32_t mediaModes);
PLATFORM_API int32_t close(Line line);
// Dials `destination` as a voice call on the line's modem; a positive
// request id, or a negative error. The call's states follow as LINE_CALLSTATE.
PLATFORM_API int32_t makeCall(Line line, Call* call, const char* destination, uint32_t countryCode,
                              const CallParams* params);
PLATFORM_API int32_t drop(Call call);

// ---- dialling locations, as stored in HKLM Plataforma\Telefonia (for the
// dialling-properties program; the service reads them at each request)

struct Location {
    uint32_t id = 0;                 // the subkey's number
    std::string name;                // "Nombre"
    uint32_t country = 34;           // "Pais": calling code
    std::string areaCode;            // "Prefijo"
    std::string linePrefix;          // "PrefijoLinea": outside line, local and national calls
    std::string internationalPrefix; // "PrefijoLineaInternacional": outside line, abroad
    std::string callWaiting;         // "CodigoLlamadaEspera": disables call waiting
    bool pulse = false;              // "Pulsos"
    uint32_t card = 0;               // "Tarjeta": calling card, 0 none
};

struct Country {
    uint32_t code = 0;               // the subkey: calling code
    std::string name;                // "Nombre"
    std::string internationalPrefix; // "PrefijoInternacional" ("00" when missing)
    std::string trunkPrefix;         // "PrefijoNacional" ("" when missing)
};

PLATFORM_API std::vector<Location> locations(); // in the order of their subkeys
// The current location's id ("UbicacionActual"); the first location when
// that names none; none when there is no location.
PLATFORM_API std::optional<uint32_t> currentLocation();
PLATFORM_API bool setCurrentLocation(uint32_t id);
// Writes every field; a location with id 0 gets the next free id (returned).
PLATFORM_API std::optional<uint32_t> saveLocation(const Location& location);
PLATFORM_API bool deleteLocation(uint32_t id);
PLATFORM_API std::vector<Country> countries();
// The stored country, or one with the default prefixes when it is not stored.
PLATFORM_API Country country(uint32_t code);

} // namespace platform::telephony
