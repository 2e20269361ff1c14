#pragma once
// Ends a test program as the application ends: after the leak check that a
// normal exit would run, without static destructors. The model runtime keeps
// a thread of its own for the life of the process (releasing its environment
// does not stop it), and that thread may wake while static destructors free
// what it reads.
namespace talvor::test {

[[noreturn]] void end_process(int code);

}  // namespace talvor::test
