// Computations and stores are added per subsystem.
