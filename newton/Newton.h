// Newton.h -- public C API of the game's own rigid-body library (spheres, boxes, compounds, materials, rays)
//
// Matrices are 16 floats in row order: x axis, y axis, z axis, position (w 1); points are row vectors and
// map as p x M. Angles are radians. Every call runs on the caller's thread; callbacks run inside the call
// that causes them (NewtonUpdate, NewtonWorldRayCast, NewtonWorldForEachBodyDo).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef float dFloat;

typedef struct NewtonWorld NewtonWorld;
typedef struct NewtonBody NewtonBody;
typedef struct NewtonCollision NewtonCollision;
typedef struct NewtonMaterial NewtonMaterial;
typedef struct NewtonContact NewtonContact;

typedef void* (*NewtonAllocMemory)(int sizeInBytes);
typedef void (*NewtonFreeMemory)(void* ptr, int sizeInBytes);

typedef void (*NewtonBodyLeaveWorld)(const NewtonBody* body);
typedef void (*NewtonApplyForceAndTorque)(const NewtonBody* body);
typedef void (*NewtonSetTransform)(const NewtonBody* body, const dFloat* matrix);
typedef void (*NewtonBodyIterator)(const NewtonBody* body);
typedef int (*NewtonContactBegin)(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1);
typedef int (*NewtonContactProcess)(const NewtonMaterial* material, const NewtonContact* contact);
typedef void (*NewtonContactEnd)(const NewtonMaterial* material);
typedef dFloat (*NewtonWorldRayFilterCallback)(const NewtonBody* body, const dFloat* hitNormal, int collisionID,
                                               void* userData, dFloat intersectParam);

// ---- World -------------------------------------------------------------------------------------------
NewtonWorld* NewtonCreate(NewtonAllocMemory allocator, NewtonFreeMemory deallocator);  // both may be null
void NewtonDestroy(const NewtonWorld* world);                  // destroys every body and shape left
void NewtonUpdate(const NewtonWorld* world, dFloat timestep);  // one step of timestep seconds, usually 1/90
void NewtonSetWorldSize(const NewtonWorld* world, const dFloat* minPoint, const dFloat* maxPoint);  // 3 floats each
void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback);  // may destroy the body
void NewtonWorldForEachBodyDo(const NewtonWorld* world, NewtonBodyIterator callback);        // creation order
void NewtonWorldRayCast(const NewtonWorld* world, const dFloat* p0, const dFloat* p1,
                        NewtonWorldRayFilterCallback filter, void* userData);    // filter per body hit
void NewtonWorldFreezeBody(const NewtonWorld* world, const NewtonBody* body);    // puts a body to sleep
void NewtonWorldUnfreezeBody(const NewtonWorld* world, const NewtonBody* body);  // wakes a resting body

// ---- Materials ---------------------------------------------------------------------------------------
int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
int NewtonMaterialCreateGroupID(const NewtonWorld* world);
void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process,
                                        NewtonContactEnd end);  // serves the pair in either order
void* NewtonMaterialGetMaterialPairUserData(const NewtonMaterial* material);
void NewtonMaterialSetContactElasticity(const NewtonMaterial* material, dFloat restitution);  // 0..1
void NewtonMaterialSetContactSoftness(const NewtonMaterial* material, dFloat softness);       // 0.01..1
void NewtonMaterialSetContactStaticFrictionCoef(const NewtonMaterial* material, dFloat coef, int index);
void NewtonMaterialSetContactKineticFrictionCoef(const NewtonMaterial* material, dFloat coef, int index);
// Approach speed along the contact normal in units per second, positive when the bodies close in.
dFloat NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material, const NewtonContact* contact);
// User ID of the sub-shape of `body` touched in the current contact (0 where none was set).
unsigned NewtonMaterialGetBodyCollisionID(const NewtonMaterial* material, const NewtonBody* body);

// ---- Shapes ------------------------------------------------------------------------------------------
NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, dFloat radiusX, dFloat radiusY, dFloat radiusZ,
                                    const dFloat* offsetMatrix);  // offset may be null
NewtonCollision* NewtonCreateBox(const NewtonWorld* world, dFloat dx, dFloat dy, dFloat dz,
                                 const dFloat* offsetMatrix);  // edge lengths; offset may be null
void NewtonConvexCollisionSetUserID(const NewtonCollision* convexCollision, unsigned id);
NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* world, int count,
                                               NewtonCollision* const collisionPrimitiveArray[]);
void NewtonReleaseCollision(const NewtonWorld* world, const NewtonCollision* collision);  // drops the caller's hold

// ---- Bodies ------------------------------------------------------------------------------------------
// Identity matrix, static. Created from a callback inside a step, the body takes part from the next step.
NewtonBody* NewtonCreateBody(const NewtonWorld* world, const NewtonCollision* collision);
void NewtonDestroyBody(const NewtonWorld* world, const NewtonBody* body);
void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id);
int NewtonBodyGetMaterialGroupID(const NewtonBody* body);
void NewtonBodySetUserData(const NewtonBody* body, void* userData);
void* NewtonBodyGetUserData(const NewtonBody* body);
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);
void NewtonBodySetMassMatrix(const NewtonBody* body, dFloat mass, dFloat Ixx, dFloat Iyy,
                             dFloat Izz);  // mass 0: static
void NewtonBodyGetMassMatrix(const NewtonBody* body, dFloat* mass, dFloat* Ixx, dFloat* Iyy, dFloat* Izz);
void NewtonBodySetMatrix(const NewtonBody* body, const dFloat* matrix);      // 16 floats
void NewtonBodyGetMatrix(const NewtonBody* body, dFloat* matrix);            // 16 floats
void NewtonBodySetVelocity(const NewtonBody* body, const dFloat* velocity);  // 3 floats, units per second
void NewtonBodyGetVelocity(const NewtonBody* body, dFloat* velocity);
void NewtonBodySetOmega(const NewtonBody* body, const dFloat* omega);  // radians per second
void NewtonBodyGetOmega(const NewtonBody* body, dFloat* omega);
void NewtonBodyAddForce(const NewtonBody* body, const dFloat* force);  // only inside the force callback, this step
void NewtonBodyAddTorque(const NewtonBody* body, const dFloat* torque);
// Changes the body's velocity by pointDeltaVeloc as if struck at pointPosit (world space).
void NewtonAddBodyImpulse(const NewtonBody* body, const dFloat* pointDeltaVeloc, const dFloat* pointPosit);
void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransform callback);
void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body, NewtonApplyForceAndTorque callback);
int NewtonBodyGetSleepingState(const NewtonBody* body);  // 1 while asleep

// ---- Maths -------------------------------------------------------------------------------------------
// Rotation about x, then y, then z (radians); writes all 16 floats, position (0, 0, 0, 1).
void NewtonSetEulerAngle(const dFloat* eulersAngles, dFloat* matrix);
void NewtonGetEulerAngle(const dFloat* matrix, dFloat* eulersAngles);  // inverse of NewtonSetEulerAngle

#ifdef __cplusplus
}
#endif
