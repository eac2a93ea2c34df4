#!/usr/bin/env bash
# Runs one test program against OLA's olad as a real Art-Net node with its dummy RDM responders.
# Two network namespaces of this script's own, joined by one veth pair inside the test run's
# private network: olad at 10.254.68.1 with only its Art-Net and Dummy plugins, the test at
# 10.254.68.2. The test gets in ORVINET_OLAD_CLIENT a command that runs an OLA client beside olad
# (its first argument names the client), and the node's address in ORVINET_OLAD_NODE. Where olad
# cannot start, the test fails and says why.
set -u
node_address=10.254.68.1
program_address=10.254.68.2

fail() {
    echo "olad peer: $*" >&2
    exit 1
}

for tool in olad ola_rdm_get ola_rdm_discover ola_dev_info setpriv unshare nsenter ip ss; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (package ola or util-linux/iproute2)"
done
[ "$(id -u)" -eq 0 ] || fail "needs root to make its network namespaces (run it through scripts/test)"
olad_user=olad
id "$olad_user" >/dev/null 2>&1 || fail "the system user $olad_user (made by the package ola) is missing"
olad_group="$(id -g "$olad_user")"

# Under /tmp itself, owned by olad's user alone: the test run's own temporary folder is root's.
work="$(mktemp -d /tmp/orvinet-olad.XXXXXX)" || fail "no temporary folder"
node_ns=""
program_ns=""
olad_pid=""
# Every process inside one of this script's namespaces (olad, and any olad an OLA client started
# on its own) by pid.
processes_in() {
    local link pid
    [ -e "/proc/$1/ns/net" ] || return 0
    for link in /proc/[0-9]*/ns/net; do
        pid="${link#/proc/}"
        pid="${pid%%/*}"
        [ "$pid" != "$1" ] && [ "$link" -ef "/proc/$1/ns/net" ] && echo "$pid"
    done
}
cleanup() {
    local pid
    if [ -n "$olad_pid" ]; then
        kill "$olad_pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$olad_pid" 2>/dev/null || break; sleep 0.1; done
        wait "$olad_pid" 2>/dev/null
    fi
    for holder in $node_ns $program_ns; do
        for pid in $(processes_in "$holder"); do kill -9 "$pid" 2>/dev/null; done
        kill "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A holder process per namespace keeps it alive; nothing is named system-wide. Holders and olad
# end with this script even where it is killed (a test timeout).
own_ns="$(readlink /proc/self/ns/net)"
# Starts a holder in a namespace of its own and waits until it is in there; its pid in holder_pid.
new_namespace() {
    unshare --net setpriv --pdeathsig KILL sleep infinity </dev/null >/dev/null 2>&1 &
    holder_pid=$!
    for _ in $(seq 100); do
        local ns
        ns="$(readlink "/proc/$holder_pid/ns/net" 2>/dev/null)" || true
        if [ -n "$ns" ] && [ "$ns" != "$own_ns" ]; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}
new_namespace || fail "cannot make the node's network namespace"
node_ns=$holder_pid
new_namespace || fail "cannot make the program's network namespace"
program_ns=$holder_pid

link="olv$$"
ip link add "${link}n" type veth peer name "${link}p" || fail "cannot make a veth pair"
ip link set "${link}n" netns "$node_ns" || fail "cannot move the veth end into the node's namespace"
ip link set "${link}p" netns "$program_ns" || fail "cannot move the veth end into the program's namespace"
in_node() { nsenter -t "$node_ns" -n -- "$@"; }
in_program() { nsenter -t "$program_ns" -n -- "$@"; }
in_node ip link set lo up
in_node ip addr add "$node_address/24" broadcast + dev "${link}n" || fail "cannot address the node"
in_node ip link set "${link}n" up
in_program ip link set lo up
in_program ip addr add "$program_address/24" broadcast + dev "${link}p" || fail "cannot address the program"
in_program ip link set "${link}p" up
in_program ip route add default via "$node_address" || fail "cannot route the program's namespace"

# olad's own configuration: every plugin off but Art-Net and Dummy, the six default dummy
# responders behind the Art-Net node's output port 0x0001.
config="$work/config"
mkdir -p "$config"
for plugin in e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport \
    renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial dmx4linux nanoleaf; do
    echo "enabled = false" >"$config/ola-$plugin.conf"
done
cat >"$config/ola-artnet.conf" <<CONF
enabled = true
ip = $node_address
always_broadcast = true
output_ports = 4
net = 0
subnet = 0
use_limited_broadcast = false
use_loopback = true
short_name = OLA peer
long_name = OLA peer of the tests
CONF
cat >"$config/ola-dummy.conf" <<CONF
enabled = true
dummy_device_count = 1
dimmer_count = 1
dimmer_subdevice_count = 4
moving_light_count = 1
advanced_dimmer_count = 1
sensor_device_count = 1
network_device_count = 1
ack_timer_count = 0
CONF
cat >"$config/ola-port.conf" <<CONF
1-1-O-0 = 1
2-1-I-0 = 1
CONF
chown -R "$olad_user:$olad_group" "$work"
chmod 700 "$work"

log="$work/olad.log"
# Started directly (not through a function) so that its pid is olad's own.
nsenter -t "$node_ns" -n -- setpriv --reuid="$olad_user" --regid="$olad_group" --init-groups --pdeathsig TERM \
    olad -c "$config" --no-http --no-register-with-dns-sd -l 3 >"$log" 2>&1 &
olad_pid=$!

# Ready once olad listens on its RPC port (an OLA client that finds nobody there starts an olad
# of its own), lists both devices and has patched both ports to the responders' universe.
ready=""
for _ in $(seq 200); do
    if ! kill -0 "$olad_pid" 2>/dev/null; then
        break
    fi
    if [ -n "$(nsenter -t "$node_ns" -n -- ss -Hltn 'sport = :9010')" ] &&
        info="$(in_node setpriv --reuid="$olad_user" --regid="$olad_group" --init-groups ola_dev_info 2>&1)" &&
        grep -q "Dummy Device" <<<"$info" && grep -q "ArtNet" <<<"$info" &&
        [ "$(grep -c "patched to universe 1" <<<"$info")" -ge 2 ]; then
        ready=1
        break
    fi
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "olad peer: olad did not start (or did not patch its ports); the end of its log:" >&2
    tail -n 30 "$log" >&2
    [ -n "${info:-}" ] && echo "$info" >&2
    exit 1
fi

# Runs an OLA client (ola_rdm_get, ola_rdm_discover, ...) beside olad, as olad's user.
cat >"$work/ola-client" <<SH
#!/bin/sh
case "\$1" in ola_*) ;; *) echo "not an OLA client: \$1" >&2; exit 2 ;; esac
exec nsenter -t $node_ns -n -- setpriv --reuid=$olad_user --regid=$olad_group --init-groups "\$@"
SH
chmod 755 "$work/ola-client"

export ORVINET_OLAD_CLIENT="$work/ola-client"
export ORVINET_OLAD_NODE="$node_address"
in_program "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "olad peer: the end of olad's log:" >&2
    tail -n 15 "$log" >&2
fi
exit "$status"
