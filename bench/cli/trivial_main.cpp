// Starts and ends: what any program of this build costs to start.
int main() { return 0; }
