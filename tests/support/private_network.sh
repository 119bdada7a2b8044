#!/usr/bin/env bash
# Runs a command in a private network of the tests' own, where the app's real service host names
# are this machine: mount, network and process namespaces (root only) with nothing but a loopback
# device, in which identitytoolkit.googleapis.com, securetoken.googleapis.com and
# firestore.googleapis.com resolve to 127.0.0.1, and a certificate authority made for this run is
# trusted through the system's hashed certificate folder, as an administrator would add one.
# Nothing outside the namespaces changes, and whatever runs in them ends with the command.
#
# With --services, nginx stands at the three names with TLS and HTTP/2 (certificates of that
# authority), in front of the local account services, which run outside: the Identity Toolkit and
# Secure Token calls go to the Authentication emulator, the document calls to the Firestore
# emulator; plain HTTP at the emulators' own addresses reaches them too, as the emulator build
# calls them. A second nginx outside the namespace bridges to them over Unix sockets, the only way
# between the two networks. Its access log ($MENSURIO_TEST_NGINX_LOG) has, for each request, the
# host, the protocol, the method, the path and whether the request carried the key in
# $MENSURIO_TEST_API_KEY ("key=yes"), never the key itself.
#
# Every other name is asked of a name server at 127.0.0.53, where nobody listens unless a test
# stands one there (fault_server.py's never answers).
#
# The command gets MENSURIO_PRIVATE_NETWORK=1, MENSURIO_TEST_PKI (the folder of test_pki.py's
# certificates) and MENSURIO_TEST_NAME_SERVER (the name server's address). Where no namespace can be made (not root), the command runs as it is, without
# them, unless --require is given: then the script says why and exits 77, which CTest counts as
# skipped.
#
# Usage: private_network.sh [--require] [--services AUTH_HOST:PORT FIRESTORE_HOST:PORT] -- COMMAND...
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly SERVICE_HOSTS="identitytoolkit.googleapis.com securetoken.googleapis.com firestore.googleapis.com"
readonly NAME_SERVER=127.0.0.53

# --- inside the namespace

inside() {
    local work=$1 services=$2
    shift 3 # the work folder, whether services run, and "--"
    ip link set lo up
    printf '127.0.0.1 localhost %s\n::1 localhost\n' "$SERVICE_HOSTS" > "$work/hosts"
    mount --bind "$work/hosts" /etc/hosts
    # Any other name is asked of a name server at this address, where nobody listens (the
    # lookup fails at once) unless a test stands one there; one that never answers is waited for
    # as long as the resolver waits at most (30 s, twice), longer than any deadline.
    printf 'nameserver %s\noptions timeout:30 attempts:2\n' "$NAME_SERVER" > "$work/resolv.conf"
    mount --bind "$work/resolv.conf" /etc/resolv.conf
    # The system's folder as it is, with the test authority added under its hash.
    cp -a /etc/ssl/certs/. "$work/certs/"
    cp "$work/pki/ca.pem" "$work/certs/mensurio-test-ca.pem"
    ln -s mensurio-test-ca.pem "$work/certs/$(openssl x509 -hash -noout -in "$work/pki/ca.pem").0"
    mount --bind "$work/certs" /etc/ssl/certs
    if [[ $services == yes ]]; then
        nginx -p "$work/tls" -e "$work/tls/error.log" -c "$work/nginx-tls.conf"
        # shellcheck disable=SC2064 # the folder is local to this function: expanded now
        trap "nginx -p '$work/tls' -e '$work/tls/error.log' -c '$work/nginx-tls.conf' -s stop 2> /dev/null || true" EXIT
    fi
    MENSURIO_PRIVATE_NETWORK=1 MENSURIO_TEST_PKI=$work/pki MENSURIO_TEST_NAME_SERVER=$NAME_SERVER "$@"
}

if [[ ${1:-} == --inside ]]; then
    shift
    inside "$@"
    exit
fi

# --- outside: the certificates, the bridge to the services, then the namespace

require=no
services=no
while [[ ${1:-} != -- ]]; do
    case ${1:-} in
        --require) require=yes; shift ;;
        --services) services=yes; auth_target=$2; firestore_target=$3; shift 3 ;;
        *) echo "usage: $0 [--require] [--services AUTH FIRESTORE] -- COMMAND..." >&2; exit 2 ;;
    esac
done
shift

why_not=""
if [[ $(id -u) -ne 0 ]]; then
    why_not="making a network namespace needs root"
elif ! unshare --mount --net --pid --fork true 2> /dev/null; then
    why_not="unshare --mount --net --pid is refused here"
fi
if [[ -n $why_not ]]; then
    if [[ $require == yes ]]; then
        echo "skipped: $why_not"
        exit 77
    fi
    echo "note: without the private network ($why_not); its tests skip" >&2
    exec "$@"
fi

work=$(mktemp -d /tmp/mensurio-private-network.XXXXXX)
chmod 0755 "$work"
mkdir -p "$work/certs" "$work/bridge" "$work/tls"
/usr/bin/python3 "$here/test_pki.py" "$work/pki" > /dev/null

cleanup() {
    if [[ $services == yes ]]; then
        nginx -p "$work/bridge" -e "$work/bridge/error.log" -c "$work/nginx-bridge.conf" -s stop 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# What both nginx configurations share: workers that run as root (the bridge's sockets are
# root's), and every file in the work folder.
nginx_common() { # prefix
    cat << EOF
user root;
worker_processes 1;
pid $1/nginx.pid;
error_log $1/error.log warn;
events { worker_connections 256; }
EOF
}

nginx_temp_paths() { # prefix
    cat << EOF
    client_body_temp_path $1/body;
    proxy_temp_path $1/proxy;
    fastcgi_temp_path $1/fastcgi;
    uwsgi_temp_path $1/uwsgi;
    scgi_temp_path $1/scgi;
EOF
}

if [[ $services == yes ]]; then
    export MENSURIO_TEST_NGINX_LOG=$work/access.log
    {
        nginx_common "$work/bridge"
        echo "http {"
        nginx_temp_paths "$work/bridge"
        cat << EOF
    access_log off;
    server {
        listen unix:$work/auth.sock;
        location / { proxy_pass http://$auth_target; proxy_http_version 1.1; }
    }
    server {
        listen unix:$work/firestore.sock;
        location / { proxy_pass http://$firestore_target; proxy_http_version 1.1; }
    }
}
EOF
    } > "$work/nginx-bridge.conf"
    {
        nginx_common "$work/tls"
        echo "http {"
        nginx_temp_paths "$work/tls"
        cat << EOF
    map \$arg_key \$key_sent { "${MENSURIO_TEST_API_KEY:-}" yes; default no; }
    log_format services '\$host \$server_protocol \$request_method \$uri key=\$key_sent \$status';
    access_log $work/access.log services;
    ssl_certificate $work/pki/good.pem;
    ssl_certificate_key $work/pki/good.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    proxy_http_version 1.1;
    proxy_buffering off;
    server {
        listen 127.0.0.1:443 ssl http2;
        server_name identitytoolkit.googleapis.com;
        # The emulator's own calls (its out-of-band codes), which the tests read.
        location /emulator/ { proxy_pass http://unix:$work/auth.sock:; }
        location / { proxy_pass http://unix:$work/auth.sock:/identitytoolkit.googleapis.com/; }
    }
    server {
        listen 127.0.0.1:443 ssl http2;
        server_name securetoken.googleapis.com;
        location / { proxy_pass http://unix:$work/auth.sock:/securetoken.googleapis.com/; }
    }
    server {
        listen 127.0.0.1:443 ssl http2;
        server_name firestore.googleapis.com;
        location / { proxy_pass http://unix:$work/firestore.sock; }
    }
    # The emulator build's own way to the same services, plain HTTP/1.1 at the addresses it
    # names, over the same bridge: so that the two builds can be compared in one run.
    server {
        listen $auth_target;
        access_log off;
        location / { proxy_pass http://unix:$work/auth.sock; }
    }
    server {
        listen $firestore_target;
        access_log off;
        location / { proxy_pass http://unix:$work/firestore.sock; }
    }
}
EOF
    } > "$work/nginx-tls.conf"
    nginx -p "$work/bridge" -e "$work/bridge/error.log" -c "$work/nginx-bridge.conf"
fi

# Not exec: the bridge and the work folder go when the namespace's command is over.
status=0
unshare --mount --net --pid --mount-proc --fork -- "$0" --inside "$work" "$services" -- "$@" || status=$?
exit "$status"
