#pragma once

namespace nerumbo::picture {

/// While it lives, what a library prints straight to the process's standard
/// output and error goes nowhere: some decoders write warnings there that
/// would land in the user's terminal, or in the middle of the program's own
/// output. With NERUMBO_DEBUG set in the environment they are let through.
class QuietStreams {
public:
    QuietStreams();
    ~QuietStreams();
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;

private:
    int m_out = -1; // the streams' own descriptors, put back at the end
    int m_err = -1;
};

} // namespace nerumbo::picture
