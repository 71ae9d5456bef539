#pragma once
// A test that runs in a folder of its own, as the program runs in its run folder: the working
// directory is that folder while the object lives and the previous one again afterwards.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

class InWorkingDirectory {
public:
    explicit InWorkingDirectory(const std::string& folder)
    {
        char previous[4096];
        if (::getcwd(previous, sizeof previous) != nullptr)
            m_previous = previous;
        EXPECT_FALSE(m_previous.empty()) << "the working directory cannot be read";
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~InWorkingDirectory()
    {
        if (!m_previous.empty()) {
            EXPECT_EQ(::chdir(m_previous.c_str()), 0) << m_previous;
        }
    }
    InWorkingDirectory(const InWorkingDirectory&) = delete;
    InWorkingDirectory& operator=(const InWorkingDirectory&) = delete;

private:
    std::string m_previous;
};
