/*
 * Builds the "Could not read PATH: REASON" line, either handed back to the caller or written to
 * the log.
 */
#include "data/ReadFailures.h"

#include "platform/Log.h"

std::string DescribeReadFailure(const std::string& path, const std::string& reason)
{
    return "Could not read " + path + ": " + reason;
}

void ReportReadFailure(const std::string& path, const std::string& reason)
{
    plat::WriteLogLine(DescribeReadFailure(path, reason));
}
