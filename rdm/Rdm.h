#pragma once

// RDM parameter values exchanged between the RDM engine and its widgets, with
// the numbers ANSI E1.20 and E1.37 give them on the wire.
namespace Rdm {

// IDENTIFY_MODE (E1.37-1).
enum rdm_identify_mode
{
    IdentifyQuiet = 0x00,
    IdentifyLoud = 0xFF
};

// LAMP_STATE (E1.20).
enum rdm_lamp_state
{
    LampOff = 0x00,
    LampOn = 0x01,
    LampStrike = 0x02,
    LampStandby = 0x03,
    LampNotPresent = 0x04,
    LampError = 0x7F
};

// LAMP_ON_MODE (E1.20).
enum rdm_lamp_on_mode
{
    LampOnModeOff = 0x00,
    LampOnModeDmx = 0x01,
    LampOnModeOn = 0x02,
    LampOnModeAfterCal = 0x03
};

// ENDPOINT_MODE (E1.37-7).
enum rdm_endpoint_mode
{
    EndpointDisabled = 0x00,
    EndpointInput = 0x01,
    EndpointOutput = 0x02
};

// Status types of STATUS_MESSAGES (E1.20).
enum rdm_status_type
{
    StatusNone = 0x00,
    StatusGetLastMessage = 0x01,
    StatusAdvisory = 0x02,
    StatusWarning = 0x03,
    StatusError = 0x04,
    StatusAdvisoryCleared = 0x12,
    StatusWarningCleared = 0x13,
    StatusErrorCleared = 0x14
};

// The command classes a PARAMETER_DESCRIPTION gives a parameter (E1.20): bits of GET and SET.
enum rdm_parameter_command_class
{
    ParamCommandNone = 0x00,
    ParamCommandGet = 0x01,
    ParamCommandSet = 0x02,
    ParamCommandGetSet = 0x03
};

// DISCOVERY_STATE of an endpoint (E1.37-7).
enum rdm_discovery_state
{
    DiscoveryIncomplete = 0x00,
    DiscoveryIncremental = 0x01,
    DiscoveryFull = 0x02,
    DiscoveryNotActive = 0x04
};

// What the maker's RDM splitters send when DMX fails (the scene of DMX_FAIL_MODE).
enum rideroror_dmx_failmode_option
{
    FailModeDoNothing = 0,
    FailModeResendLastFrame = 1,
    FailModeSendSnapshot = 2
};

// What the maker's RDM splitters send at start-up before DMX arrives.
enum rideroror_dmx_startup_option
{
    StartupModeDoNothing = 0,
    StartupModeSendSnapshot = 1
};

} // namespace Rdm
