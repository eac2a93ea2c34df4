#pragma once

#include "RdmPid.h"

#include <QtGlobal>

// The endpoint parameters (E1.37-7) under their standard number and the draft number that
// devices built before the standard answer; a device uses one set or the other.
namespace RdmEndpointPids {

enum class Parameter
{
    None,
    List,
    ListChange,
    Identify,
    ToUniverse,
    Mode,
    Label,
    TrafficEnable,
    DiscoveryState,
    BackgroundDiscovery,
    Timing,
    TimingDescription,
    Responders,
    ResponderListChange,
    StartCodeFilterDescription
};

struct Row
{
    Parameter parameter;
    // Zero where the standard has no such parameter.
    quint16 final;
    quint16 draft;
};

// The drafts named RDM_TRAFFIC_ENABLE "start code filter".
constexpr Row Rows[] = {
    {Parameter::List, Rdm::PidEndpointList, Rdm::PidDraftEndpointList},
    {Parameter::ListChange, Rdm::PidEndpointListChange, Rdm::PidDraftEndpointListChange},
    {Parameter::Identify, Rdm::PidIdentifyEndpoint, Rdm::PidDraftIdentifyEndpoint},
    {Parameter::ToUniverse, Rdm::PidEndpointToUniverse, Rdm::PidDraftEndpointToUniverse},
    {Parameter::Mode, Rdm::PidEndpointMode, Rdm::PidDraftEndpointMode},
    {Parameter::Label, Rdm::PidEndpointLabel, Rdm::PidDraftEndpointLabel},
    {Parameter::TrafficEnable, Rdm::PidRdmTrafficEnable, Rdm::PidDraftStartCodeFilter},
    {Parameter::DiscoveryState, Rdm::PidDiscoveryState, Rdm::PidDraftDiscoveryState},
    {Parameter::BackgroundDiscovery, Rdm::PidBackgroundDiscovery, Rdm::PidDraftBackgroundDiscovery},
    {Parameter::Timing, Rdm::PidEndpointTiming, Rdm::PidDraftEndpointTiming},
    {Parameter::TimingDescription, Rdm::PidEndpointTimingDescription, Rdm::PidDraftEndpointTimingDescription},
    {Parameter::Responders, Rdm::PidEndpointResponders, Rdm::PidDraftEndpointResponders},
    {Parameter::ResponderListChange, Rdm::PidEndpointResponderListChange,
     Rdm::PidDraftEndpointResponderListChange},
    {Parameter::StartCodeFilterDescription, 0, Rdm::PidDraftStartCodeFilterDescription},
};

// The number of a parameter for a device that uses the standard numbers or the draft ones.
constexpr quint16 pid(Parameter parameter, bool finalPids)
{
    for (const Row& row : Rows) {
        if (row.parameter == parameter)
            return finalPids && row.final != 0 ? row.final : row.draft;
    }
    return 0;
}

// The parameter a number names, Parameter::None for any other; draft tells which numbering.
inline Parameter parameterOf(quint16 number, bool* draft = nullptr)
{
    for (const Row& row : Rows) {
        if ((row.final != 0 && number == row.final) || number == row.draft) {
            if (draft)
                *draft = number == row.draft;
            return row.parameter;
        }
    }
    return Parameter::None;
}

// The whole ranges the standard and the drafts keep for endpoint parameters.
inline bool isEndpointRange(quint16 number)
{
    return (number >= Rdm::PidEndpointList && number <= Rdm::PidEndpointResponderListChange) ||
           (number >= Rdm::PidDraftBackgroundQueuedStatusPolicy && number <= Rdm::PidDraftEndpointListChange);
}

} // namespace RdmEndpointPids
