#pragma once

#include <functional>
#include <string>

// The kill tests run a few rounds in the test command; scripts/soak asks for thousands through
// RIVALSCOPE_KILL_ROUNDS.
int KillRounds(int usual);

// Runs work() in a child process and kills it after `microseconds`, or lets it finish if it ends
// first. Returns whether the kill came while the child still ran.
bool RunAndKillAfter(const std::function<void()>& work, long microseconds);

// Runs work() to its end in a child process, as RunAndKillAfter runs it, and returns how long the child
// lived, in microseconds: the span in which a kill can stop it midway.
long LifetimeInChild(const std::function<void()>& work);

// Removes the temporary files a killed write leaves beside the file it was replacing
// (".<name>.<pid>.<n>.tmp") and returns how many there were: litter, never the file itself, but thousands of
// kills would fill the disk with them.
int RemoveWriteLeftovers(const std::string& folder);
