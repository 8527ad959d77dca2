#pragma once
// A bare UDP echo server: count sockets on 127.0.0.1 from portBase on, every datagram sent
// straight back to its sender. The yardstick for what the data server's intake costs.
int RunEchoServer(int portBase, int count);
