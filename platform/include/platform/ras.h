// The dial-up networking interface: the records and functions of
// "rasapi32.dll" and "rnaph.dll", the two shared objects of the machine's
// system directory that stand in for the system's dial-up networking.
// Programs load them by name (module::load) and look the functions up by
// the names below; this header gives the functions' types and the records'
// layouts, which are fixed: every size is checked at compile time.
//
// rasapi32.dll exports RasDialA, RasGetConnectStatusA, RasGetErrorStringA,
// RasHangUpA, RasEditPhonebookEntryA and RasGetProjectionInfoA; rnaph.dll
// exports RasGetEntryPropertiesA, RasSetEntryPropertiesA,
// RasValidateEntryNameA, RasEnumDevicesA and RasDeleteEntryA.
//
// Texts are Windows-1252 with a terminator. A null phonebook is the default
// phonebook, the only one there is. Results are 0 or an error number below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::ras {

// A connection handle; 0 is none.
using Connection = uint32_t;

// ---- error numbers (the original numbering)
inline constexpr uint32_t RAS_OK = 0;
inline constexpr uint32_t ERR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERR_PENDING = 600;
inline constexpr uint32_t ERR_INVALID_PORT_HANDLE = 601;
inline constexpr uint32_t ERR_PORT_ALREADY_OPEN = 602;
inline constexpr uint32_t ERR_BUFFER_TOO_SMALL = 603;
inline constexpr uint32_t ERR_INVALID_SIZE = 632;
inline constexpr uint32_t ERR_BUFFER_INVALID = 610;
inline constexpr uint32_t ERR_CANNOT_OPEN_PHONEBOOK = 621;
inline constexpr uint32_t ERR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
inline constexpr uint32_t ERR_CANNOT_WRITE_PHONEBOOK = 624;
inline constexpr uint32_t ERR_PORT_DISCONNECTED = 628;
inline constexpr uint32_t ERR_DISCONNECTION = 629;
inline constexpr uint32_t ERR_HARDWARE_FAILURE = 630;
inline constexpr uint32_t ERR_USER_DISCONNECTION = 631;
inline constexpr uint32_t ERR_PORT_NOT_AVAILABLE = 633;
// The modem answered with an error of its own (ERROR, DELAYED, BLACKLISTED,
// or a reply nobody knows).
inline constexpr uint32_t ERR_FROM_DEVICE = 651;
inline constexpr uint32_t ERR_DEVICE_DOES_NOT_EXIST = 657;
inline constexpr uint32_t ERR_LINE_BUSY = 676;
inline constexpr uint32_t ERR_NO_ANSWER = 678;
inline constexpr uint32_t ERR_NO_CARRIER = 679;
inline constexpr uint32_t ERR_NO_DIALTONE = 680;
inline constexpr uint32_t ERR_AUTHENTICATION_FAILURE = 691;
inline constexpr uint32_t ERR_PORT_OR_DEVICE = 692;
inline constexpr uint32_t ERR_DEVICE_NOT_READY = 710;
inline constexpr uint32_t ERR_PPP_TIMEOUT = 718;
inline constexpr uint32_t ERR_PPP_NO_PROTOCOLS_CONFIGURED = 720;
inline constexpr uint32_t ERR_CANNOT_LOAD_STRING = 711;
inline constexpr uint32_t ERR_PROJECTION_NOT_COMPLETE = 730;
inline constexpr uint32_t ERR_PROTOCOL_NOT_CONFIGURED = 731;
inline constexpr uint32_t ERR_INVALID_NAME = 123;
inline constexpr uint32_t ERR_ALREADY_EXISTS = 183;
inline constexpr uint32_t ERR_CANCELLED = 1223;

// ---- connection phases
inline constexpr uint32_t PHASE_OPEN_PORT = 0;
inline constexpr uint32_t PHASE_PORT_OPENED = 1;
inline constexpr uint32_t PHASE_CONNECT_DEVICE = 2;
inline constexpr uint32_t PHASE_DEVICE_CONNECTED = 3;
inline constexpr uint32_t PHASE_ALL_DEVICES_CONNECTED = 4;
inline constexpr uint32_t PHASE_AUTHENTICATE = 5;
inline constexpr uint32_t PHASE_AUTHENTICATED = 14;
inline constexpr uint32_t PHASE_CONNECTED = 0x2000;
inline constexpr uint32_t PHASE_DISCONNECTED = 0x2001;

// ---- entry options (low 16 bits)
inline constexpr uint32_t OPT_USE_COUNTRY_AND_AREA_CODES = 0x00000001;
inline constexpr uint32_t OPT_SPECIFIC_IP_ADDRESS = 0x00000002;
inline constexpr uint32_t OPT_SPECIFIC_NAME_SERVERS = 0x00000004;
inline constexpr uint32_t OPT_IP_HEADER_COMPRESSION = 0x00000008;
inline constexpr uint32_t OPT_REMOTE_DEFAULT_GATEWAY = 0x00000010;
inline constexpr uint32_t OPT_DISABLE_LCP_EXTENSIONS = 0x00000020;
inline constexpr uint32_t OPT_TERMINAL_BEFORE_DIAL = 0x00000040;
inline constexpr uint32_t OPT_TERMINAL_AFTER_DIAL = 0x00000080;
inline constexpr uint32_t OPT_MODEM_LIGHTS = 0x00000100;
inline constexpr uint32_t OPT_SW_COMPRESSION = 0x00000200;
inline constexpr uint32_t OPT_REQUIRE_ENCRYPTED_PASSWORD = 0x00000400;
inline constexpr uint32_t OPT_REQUIRE_MS_ENCRYPTED_PASSWORD = 0x00000800;
inline constexpr uint32_t OPT_REQUIRE_DATA_ENCRYPTION = 0x00001000;
inline constexpr uint32_t OPT_NETWORK_LOGON = 0x00002000;
inline constexpr uint32_t OPT_USE_LOGON_CREDENTIALS = 0x00004000;
inline constexpr uint32_t OPT_PROMOTE_ALTERNATES = 0x00008000;
// High bits of our own platform: redial when the line drops.
inline constexpr uint32_t OPT_REDIAL_ON_DROP = 0x00010000;

inline constexpr uint32_t PROTOCOL_IP = 0x00000004; // network protocols
inline constexpr uint32_t FRAMING_PPP = 0x00000001; // framing protocol
inline constexpr uint32_t PROJECTION_PPP_IP = 0x8021;

// ---- records

#pragma pack(push, 4)

struct Entry {     // 1768 bytes
    uint32_t size; // 1768
    uint32_t options;
    uint32_t countryId;
    uint32_t countryCode;
    char areaCode[11];
    char localNumber[129];
    uint32_t alternateOffset;
    uint8_t ipAddress[4]; // octets in dotted order
    uint8_t dnsAddress[4];
    uint8_t dnsAltAddress[4];
    uint8_t winsAddress[4];
    uint8_t winsAltAddress[4];
    uint32_t frameSize;
    uint32_t netProtocols;
    uint32_t framingProtocol;
    char script[260];
    char autodialLibrary[260];
    char autodialFunction[260];
    char deviceType[17]; // "modem", "isdn", ...
    char deviceName[129];
    char x25PadType[33];
    char x25Address[201];
    char x25Facilities[201];
    char x25UserData[201];
    uint32_t channels;
    uint32_t reserved1;
    uint32_t reserved2;
};

struct Device {    // 152 bytes
    uint32_t size; // 152
    char deviceType[17];
    char deviceName[129];
};

struct ConnectionStatus { // 160 bytes
    uint32_t size;        // 160
    uint32_t phase;
    uint32_t error;
    char deviceType[17];
    char deviceName[129];
};

struct PppIpProjection { // 40 bytes
    uint32_t size;       // 40
    uint32_t error;
    char ipAddress[16]; // own address, dotted
    char serverIpAddress[16];
};

struct DialParams { // 1052 bytes
    uint32_t size;  // 1052
    char entryName[257];
    char phoneNumber[129];
    char callbackNumber[129];
    char userName[257];
    char password[257];
    char domain[16];
};

#pragma pack(pop)

static_assert(sizeof(Entry) == 1768);
static_assert(offsetof(Entry, deviceType) == 972 && offsetof(Entry, channels) == 1756);
static_assert(sizeof(Device) == 152);
static_assert(sizeof(ConnectionStatus) == 160);
static_assert(sizeof(PppIpProjection) == 40);
static_assert(sizeof(DialParams) == 1052);

// ---- functions, as looked up by name

extern "C" {
// Dials synchronously (no extensions, no notifier): returns when the line is
// up and the login accepted (0) or the attempt failed (the error). The
// connection's handle is stored in *connection atomically (as
// std::atomic_ref<uint32_t> does) as soon as the attempt begins, before any
// wait, so that another thread reading it the same way can abandon the dial
// with RasHangUpA: the dial then returns ERR_USER_DISCONNECTION within 100 ms.
// After a failure the handle stays valid until it is hung up. The IP
// configuration may follow the return (projection ERR_PROJECTION_NOT_COMPLETE
// until then).
using RasDialA = uint32_t (*)(const void* extensions, const char* phonebook,
                              const DialParams* params, uint32_t notifierType, void* notifier,
                              Connection* connection);
using RasGetConnectStatusA = uint32_t (*)(Connection connection, ConnectionStatus* status);
using RasGetErrorStringA = uint32_t (*)(uint32_t error, char* buffer, uint32_t size);
// Returns at once; the line is released in the background. Afterwards the
// status of the handle answers ERR_INVALID_HANDLE.
using RasHangUpA = uint32_t (*)(Connection connection);
// Runs the machine's entry editor for `entryName` modally; 0 when the user
// confirmed, ERR_CANCELLED when not.
using RasEditPhonebookEntryA = uint32_t (*)(uint32_t owner, const char* phonebook,
                                            const char* entryName);
using RasGetProjectionInfoA = uint32_t (*)(Connection connection, uint32_t projection, void* record,
                                           uint32_t* size);

// Size protocol: with null buffers (or sizes too small) ERR_BUFFER_TOO_SMALL
// and both sizes set; with an entry buffer and *deviceInfoSize 0, the entry
// and the device-information size; with both, both.
using RasGetEntryPropertiesA = uint32_t (*)(const char* phonebook, const char* entryName,
                                            Entry* entry, uint32_t* entrySize, uint8_t* deviceInfo,
                                            uint32_t* deviceInfoSize);
using RasSetEntryPropertiesA = uint32_t (*)(const char* phonebook, const char* entryName,
                                            const Entry* entry, uint32_t entrySize,
                                            const uint8_t* deviceInfo, uint32_t deviceInfoSize);
// 0 when the name is valid and no entry has it, ERR_ALREADY_EXISTS when one
// has, ERR_INVALID_NAME when it is not a valid name.
using RasValidateEntryNameA = uint32_t (*)(const char* phonebook, const char* entryName);
// Size protocol: *size is the buffer's size in bytes; too small (or null)
// gives ERR_BUFFER_TOO_SMALL with *size the needed size and *count the number
// of devices (0 and size 0 when there is none).
using RasEnumDevicesA = uint32_t (*)(Device* devices, uint32_t* size, uint32_t* count);
using RasDeleteEntryA = uint32_t (*)(const char* phonebook, const char* entryName);
}

} // namespace platform::ras
