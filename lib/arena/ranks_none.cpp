// ranks_none.cpp -- a build without MPI: never a rank of a job
#include "arena/ranks.h"

#include <cstdio>
#include <cstdlib>

namespace arena {

// The launchers' own variables: Open MPI's mpirun, PMIx and PMI (srun, MPICH, Intel MPI).
bool ranksJoin(int *, char ***, int *, int *)
{
    for (const char *name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(name) != nullptr) {
            std::fprintf(stderr, "asteroids-arena: started by an MPI launcher, but built without MPI "
                                 "(install libopenmpi-dev and build again)\n");
            std::exit(2);
        }
    return false;
}

bool ranksPlay(const std::vector<ArenaTask> &, int, const FramesProgress &, std::vector<RunResult> *,
               std::string *error)
{
    *error = "built without MPI";
    return false;
}

void ranksLeave() {}

void ranksAbort(int code) { std::exit(code); }

}  // namespace arena
