// http_slots.cpp - the six numbered download slots of the global `http`:
// start, step, verdict, failure log and the idle time-out.
#include "files/http.h"

#include "foundation/hl_types.h"
#include "foundation/log_text.h"
#include "foundation/hooks.h"
#include "files/pcsb_socket.h"
#include "foundation/xtim.h"

// The User-agent of every request ends with the last four characters of this string, so editing
// its tail changes what servers see: here the agent becomes "Installer-LIN/a-19".
const char* const http_product_version = "Skylume 9.00 Beta-19";

http_class http;

namespace {

constexpr unsigned short http_port = 80;
// It is compared with last_activity, which the transfer refreshes at its start and at each body
// step, so a server that sends headers and then stalls still times out.
constexpr float idle_timeout = 30.0f; // seconds of frame-clock time without body data

std::string agent_text()
{
    const std::string version = http_product_version;
    // A version string shorter than four characters is used whole instead of being cut.
    const std::string tail = version.size() < 4 ? version : version.substr(version.size() - 4);
    return "Installer-LIN/" + tail;
}

// Both checks end in a fatal alert, and they run only when a slot is free, so later polls of a
// running slot never look at server or dir again.
void check_request_args(const std::string& server, const std::string& dir)
{
    if (!server.empty() && server.back() == '/')
        MACIBM_alert(0, "net_check error! You have a dirchar at the end of the server name!", "You should not!",
                     "Our convention is that a server name is simply a server name... with no slash!", server,
                     t_exit);
    if (dir.empty() || dir.front() != '/')
        MACIBM_alert(0, "net_check error! You do not have a dirchar at the beginning of the directory name!",
                     "You should!",
                     "Our convention is that a directory name does start with a slash because it must "
                     "include the hard drive,which is a dir char on unix!",
                     dir, t_exit);
}

// The request is a GET to port 80 with no body; proxy routing is left to down_class. "Connection:
// close" asks the server to end the connection after the reply, so a closed socket marks the end
// of the transfer.
down_class* start_transfer(const std::string& server, const std::string& dir, const std::string& dest,
                           std::uint64_t max_bytes)
{
    const std::map<std::string, std::string> headers = {
        {"Host", server}, {"User-agent", agent_text()}, {"Connection", "close"}};
    // The texts go whole: a NUL in them is refused by the transfer, logged like any
    // other failure, instead of cutting the request short.
    down_class* d = new down_class(server, http_port, dir, false, headers, nullptr, 0, dest.c_str());
    // The limit must be set before the first DoProcessing; net_check steps the transfer only after
    // this function returns.
    d->body_limit = max_bytes;
    return d;
}

void log_failure(down_class& d, const std::string& server, const std::string& dir, const std::string& dest)
{
    // Every caller-supplied or server-supplied text passes through UTL_log_text before it reaches
    // xer.
    xer << "HTTP Error for " << UTL_log_text(dest) << "\n";
    xer << "   server     =" << UTL_log_text(server) << "\n";
    xer << "   file       =" << UTL_log_text(dir) << "\n";
    xer << "   IsDone     =" << (d.IsDone() ? 1 : 0) << "\n";
    xer << "   IsComplete =" << (d.IsComplete() ? 1 : 0) << "\n";
    xer << "   IsErr      =" << (d.IsErr() ? 1 : 0) << "\n";
    xer << "   GetStat    =" << d.GetStatus() << "\n";
    xer << "   GetOSErr   =" << d.GetOSError() << "\n";
    xer << "   response   =" << UTL_log_text(d.status_text) << " (#" << d.status_code << ")\n\n";
}

} // namespace

int http_class::net_check(int slot, std::string server, std::string dir, const std::string& dest,
                          std::uint64_t max_bytes)
{
    // These statics live for the whole process: the first call clears every slot and starts
    // networking once, and no later call repeats either step.
    static int inited_any = 0;
    static int soc_inited = 0;
    if (slot < 0 || slot >= slot_count) {
        MACIBM_alert(0, "Too many download objects requested!", "", "", "", t_exit);
        // This return is reached only if the fatal alert comes back.
        return net_failed; // only when a fatal alert came back
    }
    if (!inited_any) {
        inited_any = 1;
        for (down_class*& s : slots) s = nullptr;
        if (!soc_inited) {
            PCSBSocket::StartupNetworking(ot_inited == 0);
            ot_inited = 1;
            soc_inited = 1;
        }
    }
    if (!slots[slot]) {
        check_request_args(server, dir);
        slots[slot] = start_transfer(server, dir, dest, max_bytes);
    }
    down_class& d = *slots[slot];
    d.DoProcessing();
    // Any one of the three ends the poll. If the socket closes after 500 of 1000 announced bytes,
    // IsDone is true and IsComplete is false: the failure is logged and net_failed is returned.
    const bool finished = d.IsDone() || d.IsComplete() || d.IsErr();
    if (finished) {
        const bool whole = d.status_code >= 200 && d.status_code <= 299 && d.IsComplete() && !d.IsErr();
        if (!whole) log_failure(d, server, dir, dest);
        // Deleting the transfer frees the slot, so the next call with this slot starts a new
        // request.
        cancel(slot);
        return whole ? net_done : net_failed;
    }
    // The timeout is checked only while the transfer is unfinished, and it fails the slot without
    // logging.
    if (xtim.elapsed_time > d.last_activity + idle_timeout) {
        cancel(slot);
        return net_failed;
    }
    return net_running;
}

float http_class::percent_done(int slot) const
{
    if (slot < 0 || slot >= slot_count || !slots[slot]) return 0.0f;
    const down_class& d = *slots[slot];
    if (d.content_length == down_length_unknown) return -1.0f;
    // A zero announced length would divide by zero, so it counts as done; otherwise 250 of 1000
    // bytes gives 25.
    if (d.content_length == 0) return 100.0f;
    return static_cast<float>(static_cast<double>(d.bytes_written) * 100.0 / static_cast<double>(d.content_length));
}

std::string http_class::cancel(int slot)
{
    if (slot < 0 || slot >= slot_count || !slots[slot]) return {};
    // The path is copied before the transfer is deleted, because it lives inside that transfer.
    std::string file = slots[slot]->dest_path;
    delete slots[slot]; // closes the file it was writing
    slots[slot] = nullptr;
    return file;
}

void http_class::reset()
{
    for (int slot = 0; slot < slot_count; ++slot) cancel(slot);
    proxy_host.clear();
    proxy_port_text.clear();
    proxy_port = 0;
    gProxyExclude.clear();
}
