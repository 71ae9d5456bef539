#pragma once
// The program's 4x4 transform: row-major with row vectors, rows 0-2 the object's local x, y and z
// axes and row 3 its position. Turning goes through a table of rotation functions chosen once at
// start-up, a packed SSE set or a plain scalar set.
#include "platform/Math3d.h"

class CCpuFeatures;

class CMatrix {
public:
    // The storage is 16-byte aligned for packed loads; it starts as the identity so that a matrix
    // is never read uninitialised.
    CMatrix();
    virtual ~CMatrix();
    CMatrix(const CMatrix& other);
    CMatrix& operator=(const CMatrix& other);

    plat::Mat4& Get() { return *m_m; }
    const plat::Mat4& Get() const { return *m_m; }
    float& operator()(int row, int col) { return m_m->m[row][col]; }
    float operator()(int row, int col) const { return m_m->m[row][col]; }

    void SetIdentity();
    // Elements 12, 13, 14.
    void SetTranslation(float x, float y, float z);
    // The 3x3 part becomes Rz(c) * Rx(a) * Ry(b); elements 3, 7, 11 and the translation stay.
    void SetRotation(float a, float b, float c);
    // Moves the position along the local x (row 0) or y (row 1) axis.
    void MoveAlongX(float d);
    void MoveAlongY(float d);
    // Turns the matrix about its own x, y or z axis (the rows become R * M; position kept).
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // The 3x3 part becomes M3 * R(a, b, c) with R as in SetRotation; position kept.
    void RotateEuler(float a, float b, float c);
    // Scales the first three elements of rows 0, 1 and 2.
    void ScaleAxes(float sx, float sy, float sz);

protected:
    plat::Mat4* m_m;
};

// One set of rotation functions. They accept any plat::Mat4, aligned or not.
struct MatrixFunctionTable {
    void (*rotateX)(plat::Mat4* m, float angle);
    void (*rotateY)(plat::Mat4* m, float angle);
    void (*rotateZ)(plat::Mat4* m, float angle);
    void (*rotateEuler)(plat::Mat4* m, float a, float b, float c);
};

// The scalar set: updates only the 3x3 part element by element.
const MatrixFunctionTable& GetX87MatrixFunctions();
// The packed set: works on whole 4-float rows, so the fourth column of the rows it writes is
// combined too (the Euler rotation leaves 0 there). Where the compiler targets no SSE this is the
// scalar set.
const MatrixFunctionTable& GetSseMatrixFunctions();

// The set CMatrix uses. Before InitMatrixFunctions it is the scalar set.
const MatrixFunctionTable& GetMatrixFunctions();
void SelectMatrixFunctions(const MatrixFunctionTable& table);

// Chooses the set by the SSE flag of `features` (probed before).
void InitMatrixFunctions();
void InitMatrixFunctions(const CCpuFeatures& features);
// Shut-down counterpart of InitMatrixFunctions: goes back to the scalar set. The packed set's
// scratch matrix is per-thread storage and goes with its thread, so there is nothing to free.
void FreeMatrixScratch();

// The identity, 16-byte aligned; drawing code passes it as a world transform.
const plat::Mat4& IdentityMatrix();

// R = Rz(c) * Rx(a) * Ry(b), the rotation of SetRotation and RotateEuler, with the fourth column
// and the fourth row of the identity.
void BuildEulerRotation(plat::Mat4* out, float a, float b, float c);
